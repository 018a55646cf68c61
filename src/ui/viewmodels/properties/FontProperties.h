#pragma once

#include "core/values/Decimal.h"

#include <QStringList>

#include <functional>
#include <optional>

class QObject;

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
    virtual const QStringList& FontChoices() const = 0;
    // None while nothing is chosen.
    virtual const std::optional<QString>& FontChoice() const = 0;
    virtual void SetFontChoice(const std::optional<QString>& font) = 0;
    // Points; none when the box is empty.
    virtual const std::optional<Core::Decimal>& FontSize() const = 0;
    virtual void SetFontSize(const std::optional<Core::Decimal>& points) = 0;
    virtual bool Bold() const = 0;
    virtual void SetBold(bool on) = 0;
    virtual bool Italic() const = 0;
    virtual void SetItalic(bool on) = 0;
    virtual bool Underline() const = 0;
    virtual void SetUnderline(bool on) = 0;
    virtual bool PrinterFontsOnly() const = 0;
    virtual void SetPrinterFontsOnly(bool on) = 0;
    // Calls the observer after any of the members above changed (a new selection counts), until
    // the context is destroyed.
    virtual void OnFontChanged(const QObject* context, std::function<void()> observer) = 0;
};

}  // namespace TarelBarcode::UI::ViewModels
