/*
 * Turns label code, loaded from a file or typed in, into an imported label with its notes, status
 * line and preview. All of that is produced in Refresh, which the constructor and a change of
 * resolution call at once, while typing only restarts a timer that calls it after a pause. Until
 * the timer fires, the result still belongs to the earlier text, so Accept runs a pending import
 * before it closes.
 */
#include "ui/viewmodels/import/ImportViewModel.h"

#include "core/editing/LabelEditing.h"
#include "import/LabelImporter.h"
#include "ui/localization/Texts.h"

#include <QStringDecoder>

#include <algorithm>
#include <exception>

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;

// Passes no language and a default ending, so Import leaves it to the importer to detect the
// language.
ImportViewModel::ImportViewModel(QString fileName, std::optional<QByteArray> bytes, int32_t dpi,
                                 const Core::IObjectMeasure& measure, ImportServices parts, QObject* parent)
    : ImportViewModel(ImportRequest{std::move(fileName), std::move(bytes), dpi, std::nullopt, {}}, measure,
                      std::move(parts), parent)
{}

ImportViewModel::ImportViewModel(ImportRequest request, const Core::IObjectMeasure& measure, ImportServices parts,
                                 QObject* parent)
    : ObservableObject(parent),
      fileName_(std::move(request.Name)),
      measure_(measure),
      parts_(std::move(parts)),
      ending_(std::move(request.Ending))
{
    const int32_t dpi = request.Dpi;
    // Refers into the request, which lives until the constructor ends. Only Name and Ending were
    // moved out above, so Content, Language and Dpi are still intact.
    const std::optional<QByteArray>& bytes = request.Content;
    timer_.setSingleShot(true);
    // A coarse timer may end up to 5 % early: the pause after the last edit is kept whole.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(RefreshDelayMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Refresh(); });
    // A resolution that is not in the list falls back to the first entry, so the import then runs
    // at that entry's value and not at the one requested.
    const auto at = std::find(Resolutions.begin(), Resolutions.end(), dpi);
    dpiIndex_ = at == Resolutions.end() ? 0 : static_cast<int>(at - Resolutions.begin());
    if (bytes) {
        originalBytes_ = bytes;
        originalText_ = Decode(*bytes);
        originalLanguage_ = request.Language;
        // Set directly rather than through SetCode, which would start the timer on top of the
        // import below.
        code_ = originalText_;
    }
    Refresh();
}

void ImportViewModel::SetCode(const QString& code)
{
    if (code == code_) return;
    code_ = code;
    Notify(&ImportViewModel::CodeChanged);
    Notify(&ImportViewModel::HasCodeChanged);
    Notify(&ImportViewModel::EmptyPreviewTextChanged);
    // Starting a running timer restarts it, so a burst of keystrokes leads to one import, counted
    // from the last of them.
    timer_.start();
}

QStringList ImportViewModel::DpiNames() const
{
    QStringList names;
    for (const int32_t dpi : Resolutions) names << QString::number(dpi) + QStringLiteral(" dpi");
    return names;
}

void ImportViewModel::SetDpiIndex(int index)
{
    if (index == dpiIndex_) return;
    dpiIndex_ = index;
    Notify(&ImportViewModel::DpiIndexChanged);
    // Also stops a pending timer, so text typed just before is imported here, once, at the new
    // resolution.
    Refresh();
}

int32_t ImportViewModel::Dpi() const
{
    // The index is stored as given and limited only here: -1, as a list with no selection reports,
    // yields the first resolution, and an index past the end yields the last.
    return Resolutions[static_cast<size_t>(std::clamp(dpiIndex_, 0, static_cast<int>(Resolutions.size()) - 1))];
}

QString ImportViewModel::EmptyPreviewText() const
{
    return Texts::Current()[HasCode() ? QStringLiteral("ImpNoPreview") : QStringLiteral("ImpPasteHint")];
}

QString ImportViewModel::Title() const
{
    return Texts::Current().Format(QStringLiteral("ImpWindowTitle"), fileName_);
}

Command* ImportViewModel::AcceptCommand()
{
    // The condition reads isValid_ afresh on each query; SetResult tells the command when the
    // answer has changed.
    return LazyCommand(
        acceptCommand_, this, [this] { Accept(); }, [this](const QVariant&) { return isValid_; });
}

Command* ImportViewModel::CancelCommand()
{
    return LazyCommand(cancelCommand_, this, [this] { Cancel(); });
}

QString ImportViewModel::Decode(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // bytes. The other flag keeps a leading byte order mark as a character of the text.
    QStringDecoder strict(QStringConverter::Utf8,
                          QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    // The decoder converts only when its result becomes a QString, so the type must be spelled
    // out: with auto, hasError below would be asked before any decoding took place.
    const QString text = strict(bytes);
    // Latin-1 gives every byte the character of the same number and cannot fail: the bytes E9 61
    // are not valid UTF-8 and become "éa", which Encode can turn back into E9 61.
    return strict.hasError() ? QString::fromLatin1(bytes) : text;
}

QByteArray ImportViewModel::Encode(const QString& text)
{
    const bool wide = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
    // CI28 is the ZPL setting for UTF-8 text, so code that mentions it must be sent that way: "é"
    // becomes C3 A9, and without the setting the single byte E9. Characters above FF have no
    // Latin-1 byte and force UTF-8 as well.
    if (wide || text.contains(QStringLiteral("CI28"), Qt::CaseInsensitive)) return text.toUtf8();
    return text.toLatin1();
}

QString ImportViewModel::Describe(const Core::ImportNote& note)
{
    if (note.Argument) return Texts::Current().Format(note.TextKey(), *note.Argument);
    return Texts::Current()[note.TextKey()];
}

// The file's own bytes while the editor still shows them unchanged: decoding and encoding again
// could shorten binary graphic data that happens to read as UTF-8.
QByteArray ImportViewModel::Bytes() const
{
    // Compares text rather than tracking edits, so typing something and undoing it brings the
    // original bytes back into use.
    if (originalBytes_ && code_ == originalText_) return *originalBytes_;
    return Encode(code_);
}

// The unchanged bytes go to the importer of the language their caller detected; edited code is
// detected anew.
Core::ZplImportResult ImportViewModel::Import() const
{
    // A supplied import function replaces the importer altogether and receives neither the
    // language nor the ending.
    if (parts_.Import) return parts_.Import(Bytes(), Dpi(), fileName_);
    if (originalLanguage_ && originalBytes_ && code_ == originalText_)
        return Core::LabelImporter::Import(*originalBytes_, Dpi(), fileName_, *originalLanguage_, ending_);
    return Core::LabelImporter::Import(Bytes(), Dpi(), fileName_, ending_);
}

void ImportViewModel::Refresh()
{
    // Keeps a direct call from being followed by a second, timed import. Accept also relies on it:
    // an active timer means there are edits not yet imported.
    timer_.stop();
    // Announced once the preview's document and job are in place, whichever way Refresh ends.
    struct Announce {
        ImportViewModel* model;
        // Declared outside the try block, so it runs after the early returns and after the catch
        // handler as well.
        ~Announce() { model->Notify(&ImportViewModel::PreviewDocumentChanged); }
    } announce{this};
    if (!HasCode()) {
        SetResult(std::nullopt, false);
        previewDocument_.reset();
        previewJob_.reset();
        SetNotes({});
        SetStatus(Texts::Current()[QStringLiteral("ImpPasteHint")]);
        return;
    }
    try {
        Core::ZplImportResult result = Import();
        QStringList notes;
        for (const Core::ImportNote& note : result.Notes)
            if (note.Code != Core::ImportCode::NothingImported) notes << Describe(note);
        const std::optional<Core::ImportNote> error = result.Error;
        // Taken before the result is moved away. The pointer is shared, so the size update below
        // also reaches the document held in result_.
        const std::shared_ptr<Core::LabelDocument> document = result.Document;
        SetResult(std::move(result), !error);
        SetNotes(std::move(notes));
        if (error) {
            previewDocument_.reset();
            previewJob_.reset();
            SetStatus(Describe(*error));
            return;
        }
        // Reached only without an error, and dereferences the document unchecked: an import that
        // reports no error must supply one.
        Core::LabelEditing::SyncStoredSizes(*document, measure_);
        Core::PrintJobSettings job;
        job.Quantity = 1;
        job.Dpi = Dpi();
        // Read once per refresh, so the preview job holds one fixed moment instead of following
        // the clock.
        job.FixedTime = parts_.Now ? parts_.Now() : QDateTime::currentDateTime();
        previewJob_ = Core::PrintJob(std::move(job));
        previewDocument_ = document;
        // Width and height are divided by 1000 for display: a stored 101600 is shown as 101.6.
        SetStatus(Texts::Current().Format(QStringLiteral("ImpValid"), static_cast<int>(document->Objects.size()),
                                          document->Setup.Width / 1000.0, document->Setup.Height / 1000.0));
    } catch (const std::exception& e) {
        // Whatever the import or the preview throws, out of memory included, the dialog stays up.
        SetResult(std::nullopt, false);
        previewDocument_.reset();
        SetNotes({});
        SetStatus(Texts::Current().Format(QStringLiteral("ImpErrCrash"), QString::fromLocal8Bit(e.what())));
    }
}

void ImportViewModel::Accept()
{
    // The result on hand belongs to older text, so the new text is imported first; if that fails,
    // the dialog stays open with the status Refresh has set.
    if (timer_.isActive()) {
        Refresh();
        if (!isValid_) return;
    }
    accepted_ = true;
    emit CloseRequested();
}

void ImportViewModel::Cancel()
{
    emit CloseRequested();
}

void ImportViewModel::SetResult(std::optional<Core::ZplImportResult> result, bool valid)
{
    // Stored before the validity signal goes out, so a listener that reads the result finds the
    // matching one. The command is created on first use and may still be null here.
    result_ = std::move(result);
    if (SetProperty(isValid_, valid, &ImportViewModel::IsValidChanged) && acceptCommand_)
        acceptCommand_->NotifyCanExecuteChanged();
}

void ImportViewModel::SetStatus(const QString& status)
{
    SetProperty(status_, status, &ImportViewModel::StatusChanged);
}

void ImportViewModel::SetNotes(QStringList notes)
{
    if (notes == notes_) return;
    notes_ = std::move(notes);
    Notify(&ImportViewModel::NotesChanged);
    Notify(&ImportViewModel::HasNotesChanged);
}

}  // namespace TarelBarcode::UI::ViewModels
