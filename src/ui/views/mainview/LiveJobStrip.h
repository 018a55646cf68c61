#pragma once

#include <QFrame>

namespace TarelBarcode::UI::ViewModels {
class PrintingViewModel;
}

namespace TarelBarcode::UI::Views {

// The window's job that no page shows: where it stands, its figure with its caveat, its cancel
// and, once it has ended, its close; shown while there is one, wherever the user went.
class LiveJobStrip : public QFrame {
    Q_OBJECT
public:
    explicit LiveJobStrip(ViewModels::PrintingViewModel& printing, QWidget* parent = nullptr);

private:
    void Follow();

    ViewModels::PrintingViewModel& printing_;
    QWidget* content_ = nullptr;  // bound to the job of the moment
};

}  // namespace TarelBarcode::UI::Views
