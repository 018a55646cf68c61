#pragma once

#include <QStringList>

#include <functional>
#include <optional>

namespace TarelBarcode::UI::ViewModels {

// The font members of the properties panel that the ribbon's Font group binds. The panel's view
// model offers them next to IPropertiesPanel; the ribbon finds them by a cast, so a panel without
// them leaves the group disabled.
class IFontProperties {
public:
    virtual ~IFontProperties() = default;
    // The one edited object is a text; false for none or several.
    virtual bool IsText() const = 0;
    // The edited text uses a font that is not a printer font.
    virtual bool IsSystemFontText() const = 0;
    virtual QStringList FontChoices() const = 0;
    virtual QString FontChoice() const = 0;
    virtual void SetFontChoice(const QString& font) = 0;
    // Points; none when the box is empty.
    virtual std::optional<double> FontSize() const = 0;
    virtual void SetFontSize(std::optional<double> points) = 0;
    virtual bool Bold() const = 0;
    virtual void SetBold(bool on) = 0;
    virtual bool Italic() const = 0;
    virtual void SetItalic(bool on) = 0;
    virtual bool Underline() const = 0;
    virtual void SetUnderline(bool on) = 0;
    virtual bool PrinterFontsOnly() const = 0;
    virtual void SetPrinterFontsOnly(bool on) = 0;
    // Called after any of the members above changed (a new selection counts).
    virtual void OnFontChanged(std::function<void()> observer) = 0;
};

}  // namespace TarelBarcode::UI::ViewModels
