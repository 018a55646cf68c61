#pragma once

#include "core/model/Cancellation.h"
#include "core/model/DataSourceBinding.h"
#include "core/model/LabelDocument.h"
#include "data/access/DataAccess.h"
#include "printing/PrinterProfile.h"
#include "ui/services/StorageFile.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace TarelBarcode::UI::ViewModels {

// The answer to the question before unsaved changes are lost; closing the question is Cancel.
enum class SaveChoice { Save, Discard, Cancel };
// Quitting while a job goes: once it has ended, after stopping it as Cancel does, or not at all.
enum class QuitChoice { Wait, Stop, Stay };

// What the new-label wizard produced.
struct LabelSetupResult {
    Core::LabelSetup Setup;
    std::optional<QString> PrinterName;
    QString LanguageId = QStringLiteral("zpl");
    int32_t Dpi = 203;
};

// What the new-label wizard starts from: the unit it offers first.
struct LabelSetupRequest {
    Core::LengthUnit Unit = Core::LengthUnit::Millimeter;
};

// An accepted label-properties dialog: writes its values into the document and gives the
// printer chosen in it, if any.
struct LabelPropertiesResult {
    std::function<std::optional<QString>(Core::LabelDocument&)> ApplyTo;
};

// What the printer-code import dialog opens with: the label's name, the code (none: an empty
// editor for pasted code), the code's language when already detected (none: the import detects
// it) and the resolution to import at.
struct ImportRequest {
    QString Name;
    std::optional<QByteArray> Content;
    int32_t Dpi = 203;
    std::optional<QString> Language;
    Core::CancellationToken Ending{};  // the run's end: the import stops at it
};

// What the variable editor starts from: the label, a copy of the variable and whether it is new.
struct VariableEditRequest {
    Core::LabelDocument Document;
    Core::ClonePtr<Core::Variable> Variable;
    bool IsNew = false;
};

// An accepted variable editor: the final name, and the write of the edited variable into the label
// (replacing the variable of the name it started with, else appending it, formulas following a rename).
struct VariableEditResult {
    QString Name;
    std::function<void(Core::LabelDocument&)> CommitTo;
};

// What the RFID editor starts from.
struct RfidEditRequest {
    Core::LabelDocument Document;
    std::optional<QString> PrinterName;
    std::optional<bool> PrinterHasRfid;
};

// An accepted data connection wizard: writes the binding, new variables, sample values and text
// objects into the label.
struct DataWizardResult {
    std::function<void(Core::LabelDocument&)> ApplyTo;
};

// The host's dialog service: every screen the main view model opens goes through it, so the view
// model never touches a widget. Each call completes when its screen closes; none means the screen
// was cancelled (or, for import, produced no valid label). Every host implements every call.
class IDialogs {
public:
    virtual ~IDialogs() = default;

    // The file dialogs of the host's window.
    virtual Services::IStorageProvider& Storage() = 0;

    virtual QCoro::Task<SaveChoice> AskSaveChangesAsync(QString documentName) = 0;
    // A job still goes to that printer while the user quits.
    virtual QCoro::Task<QuitChoice> AskQuitWhilePrintingAsync(QString printerName) = 0;
    virtual QCoro::Task<std::optional<LabelSetupResult>> LabelSetupAsync(LabelSetupRequest request) = 0;
    virtual QCoro::Task<std::optional<LabelPropertiesResult>> LabelPropertiesAsync(Core::LabelDocument document) = 0;
    // The document made for the chosen standard label.
    virtual QCoro::Task<std::optional<Core::LabelDocument>> StandardGalleryAsync() = 0;
    virtual QCoro::Task<std::optional<Core::LabelDocument>> ImportAsync(ImportRequest request) = 0;
    // The printers screen; on save it has replaced the store's list.
    virtual QCoro::Task<> ManagePrintersAsync() = 0;
    virtual QCoro::Task<std::optional<VariableEditResult>> EditVariableAsync(VariableEditRequest request) = 0;
    // The new tag built by the editor.
    virtual QCoro::Task<std::optional<Core::RfidTag>> EditRfidAsync(RfidEditRequest request) = 0;
    virtual QCoro::Task<std::optional<QString>> OpenDataFileAsync(Core::DataProviderKind kind) = 0;
    // The wizard for that kind over a copy of the label's binding; it picks files with OpenDataFileAsync.
    virtual QCoro::Task<std::optional<DataWizardResult>> DataWizardAsync(Core::LabelDocument document,
                                                                         Core::DataProviderKind kind) = 0;
    // The read-only viewer of the label's rows.
    virtual QCoro::Task<> ViewDataAsync(Core::LabelDocument document) = 0;
    // The database password prompt for the binding; none when cancelled.
    virtual QCoro::Task<std::optional<Data::PasswordAnswer>> AskDataPasswordAsync(Core::DataSourceBinding binding) = 0;
    virtual QCoro::Task<> ShowMessageAsync(QString title, QString text) = 0;
    // True only for the first answer.
    virtual QCoro::Task<bool> ConfirmAsync(QString title, QString text, QString yesText, QString noText) = 0;
};

}  // namespace TarelBarcode::UI::ViewModels
