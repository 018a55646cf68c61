#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace TarelBarcode::UI::ViewModels {

// One step the splash runs at start-up: the text key it shows and the work, which hands itself
// to a pool thread and completes when done.
struct StartupStep {
    QString TextKey;
    std::function<QCoro::Task<>()> Run;
};

}  // namespace TarelBarcode::UI::ViewModels
