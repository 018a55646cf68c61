#pragma once

#include "app/services/StorageFile.h"
#include "core/model/DataSourceBinding.h"
#include "core/model/LabelDocument.h"
#include "printing/PrinterProfile.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace TarelBarcode::UI::ViewModels {

// The answer to the question before unsaved changes are lost; closing the question is Cancel.
enum class SaveChoice { Save, Discard, Cancel };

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
// editor for pasted code) and the resolution to import at.
struct ImportRequest {
    QString Name;
    std::optional<QByteArray> Content;
    int32_t Dpi = 203;
};

// The host's dialog service: every screen the main view model opens goes through it, so the view
// model never touches a widget. Each call completes when its screen closes; none means the screen
// was cancelled (or, for import, produced no valid label).
class IDialogs {
public:
    virtual ~IDialogs() = default;

    // The file dialogs of the host's window.
    virtual Services::IStorageProvider& Storage() = 0;

    virtual QCoro::Task<SaveChoice> AskSaveChangesAsync(QString documentName) = 0;
    virtual QCoro::Task<std::optional<LabelSetupResult>> LabelSetupAsync(LabelSetupRequest request) = 0;
    virtual QCoro::Task<std::optional<LabelPropertiesResult>> LabelPropertiesAsync(Core::LabelDocument document) = 0;
    // The document made for the chosen standard label.
    virtual QCoro::Task<std::optional<Core::LabelDocument>> StandardGalleryAsync() = 0;
    virtual QCoro::Task<std::optional<Core::LabelDocument>> ImportZplAsync(ImportRequest request) = 0;
    // The printers screen; on save it has replaced the store's list.
    virtual QCoro::Task<> ManagePrintersAsync() = 0;
    virtual QCoro::Task<std::optional<QString>> OpenDataFileAsync(Core::DataProviderKind kind) = 0;
    virtual QCoro::Task<> ShowMessageAsync(QString title, QString text) = 0;
    // True only for the first answer.
    virtual QCoro::Task<bool> ConfirmAsync(QString title, QString text, QString yesText, QString noText) = 0;
};

}  // namespace TarelBarcode::UI::ViewModels
