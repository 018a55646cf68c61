#pragma once

#include "ui/services/UpdateChecker.h"

#include <QString>

#include <optional>

namespace TarelBarcode::UI::ViewModels {

// An update the user may install: the manifest's version text and whether it is required, with the
// check's outcome that the about box installs from.
struct UpdateOffer {
    QString Version;
    bool Required = false;
    std::optional<Services::UpdateOutcome> Outcome{};
};

}  // namespace TarelBarcode::UI::ViewModels
