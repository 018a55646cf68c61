#pragma once

#include "ui/viewmodels/PrintLabelFixture.h"

#include "core/values/Decimal.h"
#include "ui/viewmodels/print/PrintSettingsViewModel.h"

#include <optional>

namespace TarelBarcode::Testing {

// A setting's entry as typed: a null text is an empty field.
inline std::optional<Core::Decimal> D(const char* text)
{
    return text ? Core::Decimal::Parse(QString::fromLatin1(text)) : std::nullopt;
}

// Each part's fixture holds the label as a virtual base, so a test of views can take several over one label.

// The settings part alone: the rebuilds it asks for are counted.
class SettingsPartTest : public virtual PrintLabelTest {
protected:
    using PageSettings = UI::ViewModels::PrintSettingsViewModel;

    std::unique_ptr<PageSettings> MakeSettings(const std::vector<Printing::PrinterProfile>& printers = {})
    {
        return std::make_unique<PageSettings>(document, printers, printers.empty() ? nullptr : &printers.front(),
                                              UI::ViewModels::PrintSettingsLinks{[this] { ++rebuilds; }, [] {}});
    }

    int rebuilds = 0;
};

}  // namespace TarelBarcode::Testing
