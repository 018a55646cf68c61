#pragma once

#include "core/languages/CompileOptions.h"
#include "core/languages/PrinterLanguage.h"
#include "core/model/LabelDocument.h"
#include "core/model/PrintWarning.h"
#include "ui/services/AppSkin.h"
#include "ui/viewmodels/mainview/NewVariableKind.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

class Command;

// What the main view model needs of the code panel: it shows the open label compiled in the
// panel's language and lists that compile's warnings.
class ICodePanel {
public:
    virtual ~ICodePanel() = default;
    // Takes the document (kept by reference) and compiles it.
    virtual void Show(const Core::LabelDocument& document) = 0;
    virtual void Recompile() = 0;
    // Recompiles once the edits pause (typing in a field); Recompile, the bytes or the warnings
    // asked for in the meantime compile at once.
    virtual void RecompileSoon() = 0;
    virtual const Core::IPrinterLanguage* SelectedLanguage() const = 0;
    // Recompiles.
    virtual void SetSelectedLanguage(const Core::IPrinterLanguage* language) = 0;
    virtual const std::vector<Core::PrintWarning>& Warnings() const = 0;
    virtual const QByteArray& Bytes() const = 0;
    // Called after every change of Warnings.
    virtual void OnWarningsChanged(std::function<void()> observer) = 0;
    virtual void SetSendToPrinter(Command* command) = 0;
    // The panel's copy of the active printer's RFID capability, which its compile uses.
    virtual std::optional<bool> PrinterHasRfid() const = 0;
    virtual void SetPrinterHasRfid(std::optional<bool> hasRfid) = 0;
    // The status line of the panel's send.
    virtual void SetSendStatus(const QString& status, bool isError) = 0;
    // What its compiles may use, given before the first Show.
    virtual void SetCompileOptions(Core::CompileOptions options) = 0;
};

// What the properties panel asks of its owner.
struct PropertiesPanelHandlers {
    // After every applied edit, with the step key "<object Id>:<property>".
    std::function<void(const QString& key)> Changed;
    std::function<void(Core::ImageObject& image)> ChangeImageRequested;
    std::function<void(NewVariableKind kind, Core::TextObject& text)> NewVariableRequested;
};

// What the main view model needs of the properties panel.
class IPropertiesPanel {
public:
    virtual ~IPropertiesPanel() = default;
    virtual void SetHandlers(PropertiesPanelHandlers handlers) = 0;
    // One object is shown; nothing for none or several.
    virtual void Show(Core::LabelDocument& document, const std::vector<Core::LabelObject*>& selection) = 0;
    virtual void Refresh() = 0;
    virtual void RefreshTexts() = 0;
};

// The skins of the theme as the main view model sees them.
class ISkins {
public:
    virtual ~ISkins() = default;
    virtual std::vector<Services::AppSkin> All() const = 0;
    virtual Services::AppSkin Current() const = 0;
    virtual void Apply(Services::AppSkin skin) = 0;
};

}  // namespace TarelBarcode::UI::ViewModels
