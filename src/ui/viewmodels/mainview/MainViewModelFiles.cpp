/*
 * Moves labels between files, dialogs and the open document, and keeps the list of recent files.
 * The commands that replace the label ask through ConfirmDiscardAsync first, which may itself run
 * a save; OpenFileAsync and OpenBytesAsync do not ask, so that is up to whoever calls them. A
 * replacement sets or clears currentFile_ and then hands the new document to label_, so a later
 * plain save knows whether it has a file to write to. OpenCoreAsync reports bad content by
 * throwing, and its two callers turn the exception into a message.
 */
#include "ui/viewmodels/mainview/MainViewModel.h"

#include "core/model/TlabSerializer.h"
#include "import/LabelImporter.h"
#include "ui/localization/Texts.h"
#include "ui/services/FilePickers.h"
#include "ui/viewmodels/common/IDialogs.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/mainview/ViewOptionsViewModel.h"

#include <QFileInfo>
#include <QSet>

#include <new>

// Coroutines here pass named locals to what they await: GCC 12 mishandles some temporaries
// inside a co_await expression.

namespace TarelBarcode::UI::ViewModels {

using Core::LabelDocument;
using Localization::Texts;
using Services::FilePickers;
using Services::StorageFile;

namespace {

// Cuts at the last dot and drops any folder: "box.v2.tlab" gives "box.v2".
QString WithoutExtension(const QString& name)
{
    return QFileInfo(name).completeBaseName();
}

// Pictures that no image object (groups included) shows any more are not written.
void RemoveUnusedResources(LabelDocument& document)
{
    QSet<QString> used;
    for (const Core::LabelObject* object : Core::LabelEditing::Flatten(document.Objects))
        if (const auto* image = Core::ObjectAs<Core::ImageObject>(object); image && image->ResourceId)
            used.insert(*image->ResourceId);
    // Erasing waits until the whole set is collected, so a picture shared by several images stays
    // as long as one of them still uses its id.
    std::erase_if(document.Resources, [&](const Core::EmbeddedResource& r) { return !used.contains(r.Id); });
}

// The reader's failure in the user's words; a parser's detail follows on its own line.
QString Describe(const Core::TlabFormatException& e)
{
    const Texts& texts = Texts::Current();
    // The key is composed from the enum's name, so a new TlabError value also needs a text under
    // FileError plus that name.
    const QString key = QStringLiteral("FileError") + Core::EnumName(e.Error());
    switch (e.Error()) {
    case Core::TlabError::NewerSchemaVersion:
        // The detail fills the placeholder of the text; without one the placeholder becomes empty.
        return texts.Format(key, e.Detail().value_or(QString()));
    case Core::TlabError::MissingSchemaVersion:
        return texts[key];
    case Core::TlabError::InvalidFormat:
        return e.Detail() ? texts[key] + QLatin1Char('\n') + *e.Detail() : texts[key];
    }
    // Catches a value that has no case above. With no default in the switch, compilers can still
    // warn about a missing case.
    return texts[key];
}

}  // namespace

// Both strings are taken by value, so the coroutine owns them for as long as the dialog is open.
QCoro::Task<> MainViewModel::ShowMessageAsync(QString title, QString text)
{
    co_await dialogs_().ShowMessageAsync(title, text);
}

// Answers whether the open label may be given up. Save counts as yes only when SaveCoreAsync
// really wrote the file: a cancelled file picker or a failed write gives false, and the caller
// leaves the label alone.
QCoro::Task<bool> MainViewModel::ConfirmDiscardAsync()
{
    // Without a host nobody can be asked, and nobody could be kept from leaving either.
    if (!label_->IsDirty() || !dialogs_.HostAttached()) co_return true;
    const QString name = DocumentDisplayName();
    const SaveChoice choice = co_await dialogs_().AskSaveChangesAsync(name);
    switch (choice) {
    case SaveChoice::Save: {
        const bool saved = co_await SaveCoreAsync(false);
        co_return saved;
    }
    case SaveChoice::Discard:
        co_return true;
    case SaveChoice::Cancel:
        co_return false;
    }
    // A value outside the three choices is treated like Cancel, which keeps the label.
    co_return false;
}

// Settles a running print first and unsaved changes second. Wait and Stop both go on to
// JobsStoppedAsync and differ only in StopJobs being called; Stay ends here without the save
// question. With nothing printing, the save question is the whole of it.
QCoro::Task<bool> MainViewModel::ConfirmQuitAsync()
{
    if (const std::optional<QString> printer = printing_->PrintingOn()) {
        const QuitChoice choice = co_await dialogs_().AskQuitWhilePrintingAsync(*printer);
        switch (choice) {
        case QuitChoice::Wait:
            break;
        case QuitChoice::Stop:
            printing_->StopJobs();
            break;
        case QuitChoice::Stay:
            co_return false;
        }
        // Its counters are in the label by then, so the save question covers them.
        co_await printing_->JobsStoppedAsync();
    }
    const bool agreed = co_await ConfirmDiscardAsync();
    co_return agreed;
}

// Asks about unsaved changes, runs the setup wizard and builds a fresh document from its result.
// Cancelling the wizard leaves the open label and its file as they were.
QCoro::Task<> MainViewModel::NewAsync()
{
    // Without a host no wizard ran, so there are no edited printers to read again.
    if (!dialogs_.HostAttached()) co_return;
    const bool mayReplace = co_await ConfirmDiscardAsync();
    if (!mayReplace) co_return;
    LabelSetupRequest request;
    request.Unit = settings_.Unit;
    const std::optional<LabelSetupResult> result = co_await dialogs_().LabelSetupAsync(request);
    if (!result) {
        printing_->ReloadActivePrinter();  // printers may have been edited from inside the wizard
        co_return;
    }
    // The unit chosen here is the one the next wizard starts with, through request.Unit above.
    settings_.Unit = result->Setup.DisplayUnit;
    SaveSettings();
    // Cleared so that the next plain save asks for a place instead of writing over the previous
    // label's file.
    currentFile_.reset();
    LabelDocument document;
    document.Created = Now();
    document.Author = UserName();
    document.Setup = result->Setup;
    document.Printer.ProfileName = result->PrinterName;
    document.Printer.LanguageId = result->LanguageId;
    document.Printer.Dpi = result->Dpi;
    label_->SetDocument(std::move(document));
    printing_->ReloadActivePrinter();
    // The result may name no printer, or one the store does not hold. Then the label keeps the
    // name, language and resolution set above and no printer is adopted.
    if (const auto* profile = result->PrinterName ? printing_->PrinterStore().Find(*result->PrinterName) : nullptr) {
        printing_->UseActivePrinter(*profile);
        // The dereference relies on UseActivePrinter having just set an active printer. The copy
        // keeps the argument steady whatever AdoptPrinter does to the active one.
        const Printing::PrinterProfile active = *printing_->ActivePrinter();
        printing_->AdoptPrinter(active);
        // Adopting the printer is part of making the label, not a step to undo.
        label_->AcceptAsBaseline();
        NotifyCommands();
    }
    viewOptions_->Fit();
}

// The gallery hands back a finished document. Its author is replaced, and its printer target too
// if a printer is active; otherwise it keeps the target it came with.
QCoro::Task<> MainViewModel::NewFromStandardAsync()
{
    const bool mayReplace = co_await ConfirmDiscardAsync();
    if (!mayReplace) co_return;
    std::optional<LabelDocument> chosen = co_await dialogs_().StandardGalleryAsync();
    if (!chosen) co_return;
    currentFile_.reset();
    chosen->Author = UserName();
    if (const auto& active = printing_->ActivePrinter()) chosen->Printer = PrintingViewModel::TargetOf(*active);
    label_->SetDocument(std::move(*chosen));
    viewOptions_->Fit();
}

// The dialog is given a copy and returns ApplyTo, a function that makes the changes. It runs on
// the live document once the dialog has closed, so cancelling changes nothing in the label, though
// the printers are read again either way.
QCoro::Task<> MainViewModel::LabelPropertiesAsync()
{
    // Without a host no screen ran, so there are no edited printers to read again.
    if (!dialogs_.HostAttached()) co_return;
    const LabelDocument shown = label_->Document();
    const std::optional<LabelPropertiesResult> result = co_await dialogs_().LabelPropertiesAsync(shown);
    printing_->ReloadActivePrinter();
    if (!result || !result->ApplyTo) co_return;
    // ApplyTo edits the document in place and may return the name of a printer to switch to. A
    // name the store does not hold leaves the active printer alone.
    const std::optional<QString> printer = result->ApplyTo(label_->Document());
    if (const auto* profile = printer ? printing_->PrinterStore().Find(*printer) : nullptr)
        printing_->SetActivePrinter(profile);
    // Committed last, when both the new properties and the printer switch are in place.
    label_->Commit(std::nullopt, true);
    viewOptions_->Fit();
}

// The save question comes before the file picker, so a Cancel there spares the user choosing a
// file for nothing.
QCoro::Task<> MainViewModel::OpenAsync()
{
    const bool mayReplace = co_await ConfirmDiscardAsync();
    if (!mayReplace) co_return;
    const StorageFile file = co_await FilePickers::OpenLabelAsync(dialogs_().Storage());
    if (!file) co_return;
    co_await OpenFileAsync(file);
}

// Replaces the label without asking about unsaved changes. A failure is shown to the user and not
// passed on to the caller.
QCoro::Task<> MainViewModel::OpenFileAsync(StorageFile file)
{
    const QString name = file->Name();
    // The handlers only note the failure, because C++ does not allow co_await inside a catch
    // block; the message is shown after it.
    std::optional<QString> failure;
    try {
        const QByteArray content = file->ReadAll();
        co_await OpenCoreAsync(name, content, file);
    } catch (const Core::TlabFormatException& e) {
        failure = Describe(e);
    } catch (const Services::StorageError& e) {
        failure = e.Message();
    } catch (const Core::OperationCanceledException&) {
        co_return;  // the run is ending: the open label stays, nobody is asked
    }
    if (failure) {
        const QString title = Texts::Current()["CmdOpen"];
        const QString text = Texts::Current().Format("FileOpenFailed", name, *failure);
        co_await ShowMessageAsync(title, text);
    }
}

// Opens content that is already in memory. The empty StorageFile leaves currentFile_ empty, so the
// first save asks for a place, and nothing is added to the recent files.
QCoro::Task<> MainViewModel::OpenBytesAsync(QString name, QByteArray content)
{
    std::optional<QString> failure;
    try {
        const StorageFile none;
        co_await OpenCoreAsync(name, content, none);
    } catch (const Core::TlabFormatException& e) {
        failure = Describe(e);
    } catch (const Core::OperationCanceledException&) {
        co_return;
    }
    if (failure) {
        const QString title = Texts::Current()["CmdOpen"];
        const QString text = Texts::Current().Format("FileOpenFailed", name, *failure);
        co_await ShowMessageAsync(title, text);
    }
}

// Sends printer code to the import dialog and reads the rest as a label. Deserialize runs before
// any member changes, so when it throws, the open label and currentFile_ are untouched.
QCoro::Task<> MainViewModel::OpenCoreAsync(QString name, QByteArray content, StorageFile file)
{
    if (std::optional<QString> language = PrinterCodeLanguage(name, content)) {
        const QString labelName = WithoutExtension(name);
        const std::optional<QByteArray> code = content;
        co_await ImportCodeAsync(labelName, code, std::move(language));
        co_return;
    }
    LabelDocument document = Core::TlabSerializer::Deserialize(content, parts_.Ending);
    // Showing a large label takes as long again: not for a run that is ending.
    parts_.Ending.ThrowIfCancellationRequested();
    // A name stored in the label wins over the file's name; "shelf.tlab" without a stored name is
    // shown as "shelf".
    if (!document.Name) document.Name = WithoutExtension(name);
    currentFile_ = file;
    label_->SetDocument(std::move(document));
    if (file) RememberRecent(file);
    // Looked up by name in the store: a label made for a printer that is not set up here opens all
    // the same and leaves the active printer as it is.
    if (const auto& profileName = label_->Document().Printer.ProfileName)
        if (const auto* profile = printing_->PrinterStore().Find(*profileName)) printing_->UseActivePrinter(*profile);
    printing_->SelectLanguageOf(label_->Document().Printer.LanguageId);
    viewOptions_->Fit();
}

// Returns the language found in the content, or nothing when it is to be read as a label. The
// .tlab ending decides before the content does, in upper or lower case, so "A.TLAB" goes to the
// label reader whatever it holds.
std::optional<QString> MainViewModel::PrinterCodeLanguage(const QString& name, const QByteArray& content) const
{
    if (name.size() >= 5 && name.endsWith(QLatin1String(".tlab"), Qt::CaseInsensitive)) return std::nullopt;
    // A detector supplied through parts_ takes the place of the built-in one.
    return parts_.DetectPrinterCode ? parts_.DetectPrinterCode(content) : Core::LabelImporter::Detect(content);
}

// The import without a file: no content and no language go along, just a ready name. Unlike the
// overload below, it asks about unsaved changes itself.
QCoro::Task<> MainViewModel::ImportCodeAsync()
{
    const bool mayReplace = co_await ConfirmDiscardAsync();
    if (!mayReplace) co_return;
    const QString name = Texts::Current()["ImpPastedName"];
    const std::optional<QByteArray> none;
    co_await ImportCodeAsync(name, none);
}

// Runs the import dialog and puts its result in place of the open label. It does not ask about
// unsaved changes, so a caller must have done so before. Cancelling the dialog changes nothing.
QCoro::Task<> MainViewModel::ImportCodeAsync(QString name, std::optional<QByteArray> content,
                                             std::optional<QString> language)
{
    ImportRequest request;
    request.Name = name;
    request.Content = content;
    request.Language = language;
    request.Ending = parts_.Ending;
    const auto& active = printing_->ActivePrinter();
    // The resolution offered to the dialog is the active printer's, or the open label's when no
    // printer is active.
    request.Dpi = active ? active->Dpi : label_->Document().Printer.Dpi;
    std::optional<LabelDocument> imported = co_await dialogs_().ImportAsync(request);
    if (!imported) co_return;
    // The label is tied to the active printer only when the resolutions agree. With a printer at
    // 203 dpi and an import at 300, the profile name stays as the import left it.
    if (active && active->Dpi == imported->Printer.Dpi) imported->Printer.ProfileName = active->Name;
    currentFile_.reset();
    label_->SetDocument(std::move(*imported));
    // An imported label exists in no label file yet: leaving it must ask first.
    label_->SetIsDirty(true);
    printing_->SelectLanguageOf(label_->Document().Printer.LanguageId);
    viewOptions_->Fit();
}

QCoro::Task<> MainViewModel::SaveAsync()
{
    co_await SaveCoreAsync(false);
}

QCoro::Task<> MainViewModel::SaveAsAsync()
{
    co_await SaveCoreAsync(true);
}

// Writes the label to its file, or to a picked one when saveAs is set or it has none yet. True
// means the write went through; a cancelled picker and a failed write give false. currentFile_
// changes after the write, so a failed save under a new name still leaves the label tied to its
// old file.
QCoro::Task<bool> MainViewModel::SaveCoreAsync(bool saveAs)
{
    // Without a host the label is not written, not even to its own file.
    if (!dialogs_.HostAttached()) co_return false;
    StorageFile target = currentFile_;
    if (saveAs || !target) {
        const QString suggested = DocumentDisplayName();
        target = co_await FilePickers::SaveLabelAsync(dialogs_().Storage(), suggested);
        if (!target) co_return false;
    }

    // A failed write leaves the label as it was before the save: name and dates come back.
    const std::optional<QString> previousName = label_->Document().Name;
    const std::optional<QDateTime> previousCreated = label_->Document().Created;
    const std::optional<QDateTime> previousModified = label_->Document().Modified;
    std::optional<QString> failure;
    try {
        // The label takes the name of the file: saving to "Box 2.tlab" renames it "Box 2".
        label_->Document().Name = WithoutExtension(target->Name());
        const QDateTime now = Now();
        label_->Document().Modified = now;
        // Set on the first save and kept from then on. It takes the same instant as Modified, so
        // both dates of a newly saved label agree.
        if (!label_->Document().Created) label_->Document().Created = now;
        // Must come before Serialize, or the unused pictures would still end up in the file.
        RemoveUnusedResources(label_->Document());
        const QByteArray bytes = Core::TlabSerializer::Serialize(label_->Document());
        target->WriteAll(bytes);
    } catch (const Services::StorageError& e) {
        failure = e.Message();
    } catch (const std::bad_alloc&) {
        // A label too big for the memory left: the file was not touched, and the label stays open.
        failure = Texts::Current()["FileOutOfMemory"];
    }
    if (failure) {
        label_->Document().Name = previousName;
        label_->Document().Created = previousCreated;
        label_->Document().Modified = previousModified;
        const QString title = Texts::Current()["CmdSave"];
        const QString text = Texts::Current().Format("FileSaveFailed", target->Name(), *failure);
        co_await ShowMessageAsync(title, text);
        co_return false;
    }
    currentFile_ = target;
    printing_->LabelSaved();
    RememberRecent(target);
    label_->MarkSaved();
    Notify(&MainViewModel::WindowTitleChanged);
    NotifyCommands();
    co_return true;
}

// Closing puts an empty label in place of the open one, aimed at the active printer if there is
// one, so label_ still holds a document afterwards.
QCoro::Task<> MainViewModel::CloseLabelAsync()
{
    const bool mayReplace = co_await ConfirmDiscardAsync();
    if (!mayReplace) co_return;
    LabelDocument document;
    if (const auto& active = printing_->ActivePrinter()) document.Printer = PrintingViewModel::TargetOf(*active);
    currentFile_.reset();
    label_->SetDocument(std::move(document));
    viewOptions_->Fit();
}

// Builds the shown list from the stored paths. A path without a file is skipped but stays in the
// settings, so a file on a drive that is not connected shows up again at a later load.
void MainViewModel::LoadRecent()
{
    recentFiles_.clear();
    for (const QString& path : std::as_const(settings_.RecentFiles)) {
        // The limit counts the entries kept, so missing files do not use up places.
        if (static_cast<int32_t>(recentFiles_.size()) >= MaxRecentFiles) break;
        if (QFileInfo(path).isFile()) recentFiles_.push_back(RecentFile{path});
    }
    Notify(&MainViewModel::RecentFilesChanged);
    Notify(&MainViewModel::HasRecentFilesChanged);
}

// Moves the file to the front of the stored paths: with A, B, C stored, opening C gives C, A, B. A
// file without a local path is not remembered.
void MainViewModel::RememberRecent(const StorageFile& file)
{
    const std::optional<QString> path = file ? file->LocalPath() : std::nullopt;
    if (!path) return;
    // Paths are case-sensitive here: two names that differ in case are two files.
    settings_.RecentFiles.removeAll(*path);
    // The old entry is removed first, so a path stands in the list once, and the oldest entries
    // fall off the end.
    settings_.RecentFiles.prepend(*path);
    while (settings_.RecentFiles.size() > MaxRecentFiles) settings_.RecentFiles.removeLast();
    SaveSettings();
}

// The entry is taken by value because it must outlast the dialogs, during which the list it came
// from may be rebuilt.
QCoro::Task<> MainViewModel::OpenRecentAsync(RecentFile entry)
{
    // Without a host the entry stays: the quiet storage finds no file and would drop it.
    if (entry.Path.isEmpty() || !dialogs_.HostAttached()) co_return;
    SetRibbonIndex(1);
    const bool mayReplace = co_await ConfirmDiscardAsync();
    if (!mayReplace) co_return;
    const QString path = entry.Path;
    const StorageFile file = co_await FilePickers::FileFromPathAsync(dialogs_().Storage(), path);
    if (!file) {
        // The path is dropped before the message is shown, so the settings are already right while
        // the dialog is open.
        settings_.RecentFiles.removeAll(path);
        SaveSettings();
        const QString title = Texts::Current()["CmdOpen"];
        const QString text = Texts::Current().Format("FileRecentMissing", path);
        co_await ShowMessageAsync(title, text);
        co_return;
    }
    co_await OpenFileAsync(file);
}

}  // namespace TarelBarcode::UI::ViewModels
