#pragma once

#include "core/editing/ObjectMeasure.h"
#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"
#include "import/ImportNote.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/IDialogs.h"
#include "ui/viewmodels/common/ObservableObject.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace TarelBarcode::UI::ViewModels {

// What the import dialog needs from outside besides the measure; every member has a default.
struct ImportServices {
    // The import itself; none: the import of printer code.
    std::function<Core::ZplImportResult(const QByteArray&, int32_t, const QString&)> Import;
    std::function<QDateTime()> Now;  // none: the local clock
};

// The printer-code import dialog: the code in an editor, imported again 350 ms after the last edit
// and at once on a change of resolution, with a preview, a status line and the import notes.
// The texts and barcodes of a new valid result are given their sizes by the measure before it is
// shown. Accepting hands the last valid result to the caller after the dialog has closed.
class ImportViewModel : public ObservableObject {
    Q_OBJECT
public:
    static constexpr int RefreshDelayMs = 350;
    static constexpr std::array<int32_t, 3> Resolutions{203, 300, 600};

    // The measure must outlive the view model.
    ImportViewModel(ImportRequest request, const Core::IObjectMeasure& measure, ImportServices parts = {},
                    QObject* parent = nullptr);
    ImportViewModel(QString fileName, std::optional<QByteArray> bytes, int32_t dpi, const Core::IObjectMeasure& measure,
                    ImportServices parts = {}, QObject* parent = nullptr);

    const QString& Code() const { return code_; }
    void SetCode(const QString& code);
    bool HasCode() const { return !code_.trimmed().isEmpty(); }
    QStringList DpiNames() const;
    int DpiIndex() const { return dpiIndex_; }
    void SetDpiIndex(int index);
    int32_t Dpi() const;
    const std::optional<Core::ZplImportResult>& Result() const { return result_; }
    bool IsValid() const { return isValid_; }
    const std::shared_ptr<Core::LabelDocument>& PreviewDocument() const { return previewDocument_; }
    const std::optional<Core::PrintJob>& PreviewJob() const { return previewJob_; }
    const QString& Status() const { return status_; }
    const QStringList& Notes() const { return notes_; }
    bool HasNotes() const { return !notes_.isEmpty(); }
    QString EmptyPreviewText() const;
    QString Title() const;
    bool Accepted() const { return accepted_; }
    // Whether an edit is still waiting for its import.
    bool IsRefreshPending() const { return timer_.isActive(); }

    Command* AcceptCommand();
    Command* CancelCommand();

    // Strict UTF-8, else Latin-1; a byte-order mark stays in the text.
    static QString Decode(const QByteArray& bytes);
    // UTF-8 when the text declares it (CI28) or needs it, else Latin-1.
    static QByteArray Encode(const QString& text);
    // The note's text in the current language.
    static QString Describe(const Core::ImportNote& note);

    void Refresh();
    void Accept();
    void Cancel();

signals:
    void CodeChanged();
    void DpiIndexChanged();
    void EmptyPreviewTextChanged();
    void HasCodeChanged();
    void HasNotesChanged();
    void IsValidChanged();
    void NotesChanged();
    void PreviewDocumentChanged();
    void StatusChanged();
    void CloseRequested();

private:
    void SetResult(std::optional<Core::ZplImportResult> result, bool valid);
    void SetStatus(const QString& status);
    void SetNotes(QStringList notes);
    QByteArray Bytes() const;
    Core::ZplImportResult Import() const;

    QString fileName_;
    const Core::IObjectMeasure& measure_;
    ImportServices parts_;
    std::optional<QByteArray> originalBytes_;
    QString originalText_;
    std::optional<QString> originalLanguage_;  // the language of the bytes as the caller detected it
    Core::CancellationToken ending_;
    QString code_;
    int dpiIndex_ = 0;
    std::optional<Core::ZplImportResult> result_;
    bool isValid_ = false;
    std::shared_ptr<Core::LabelDocument> previewDocument_;
    std::optional<Core::PrintJob> previewJob_;
    QString status_;
    QStringList notes_;
    bool accepted_ = false;
    QTimer timer_;
    Command* acceptCommand_ = nullptr;
    Command* cancelCommand_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
