#pragma once

#include "core/languages/CompileOptions.h"
#include "core/languages/PrinterLanguage.h"
#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/mainview/CodeSavePicker.h"
#include "ui/viewmodels/print/PrintWarningList.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

// The printer code of the open label in one language, live: its text, its byte count and the
// label check's warnings merged with the compiler's. The host feeds it documents (Show), asks it to
// recompile after each change, performs the send through SendToPrinter and writes the outcome into
// SendStatus and SendIsError. It never changes the document.
class CodePanelViewModel : public QObject {
    Q_OBJECT

public:
    // Starts collapsed on a tablet ("TAREL_TABLET" is "1"), expanded otherwise.
    explicit CodePanelViewModel(std::vector<const Core::IPrinterLanguage*> languages, QObject* parent = nullptr);
    CodePanelViewModel(std::vector<const Core::IPrinterLanguage*> languages, bool tablet, QObject* parent = nullptr);

    static bool IsTablet();

    const std::vector<const Core::IPrinterLanguage*>& Languages() const { return languages_; }
    const Core::IPrinterLanguage* SelectedLanguage() const { return selectedLanguage_; }
    // A new language recompiles before its change is announced.
    void SetSelectedLanguage(const Core::IPrinterLanguage* language);

    const QString& Code() const { return code_; }
    void SetCode(const QString& code);
    int ByteCount() const { return byteCount_; }
    void SetByteCount(int count);
    PrintWarningList* Warnings() { return &warnings_; }
    const PrintWarningList* Warnings() const { return &warnings_; }
    bool IsExpanded() const { return isExpanded_; }
    void SetIsExpanded(bool expanded);
    const QString& SendStatus() const { return sendStatus_; }
    void SetSendStatus(const QString& status);
    bool SendIsError() const { return sendIsError_; }
    void SetSendIsError(bool error);

    // The host's send command; none until the host sets it. Not owned.
    Command* SendToPrinter() const { return sendToPrinter_; }
    void SetSendToPrinter(Command* command);
    Command* ToggleExpandedCommand();

    // The bytes the printer gets: what the send hands on and the export writes.
    const QByteArray& Bytes() const { return bytes_; }
    const std::optional<bool>& PrinterHasRfid() const { return printerHasRfid_; }
    void SetPrinterHasRfid(std::optional<bool> hasRfid) { printerHasRfid_ = hasRfid; }

    const Core::LabelDocument* Document() const { return document_; }
    const Core::PrintJob& Job() const { return job_; }
    // The document stays the caller's; a null document is an invalid_argument naming "document".
    void Show(const Core::LabelDocument* document, std::optional<Core::PrintJob> job = std::nullopt);
    void Recompile();
    // Recompiles once no call came for PauseBeforeCompile: typing compiles when it pauses.
    void RecompileSoon();
    bool IsCompilePending() const { return pending_.isActive(); }
    // The compile RecompileSoon put off, done now; nothing when none waits.
    void CompletePendingCompile();
    static constexpr int PauseBeforeCompile = 250;  // ms
    // The renderer the compiles may use for what a language draws as a bitmap.
    void SetCompileOptions(Core::CompileOptions options) { compileOptions_ = std::move(options); }
    void ToggleExpanded() { SetIsExpanded(!isExpanded_); }

    // The save dialog of an export, or none when there are no bytes or no language.
    std::optional<SaveFileRequest> ExportRequest() const;
    // Writes Bytes to the path atomically: a failure keeps the file that was there and is reported
    // in the send status. False on failure.
    bool ExportTo(const QString& path);

signals:
    void SelectedLanguageChanged();
    void CodeChanged();
    void ByteCountChanged();
    void IsExpandedChanged();
    void SendStatusChanged();
    void SendIsErrorChanged();
    void SendToPrinterChanged();

private:
    Core::PrintJob CompileJob() const;

    std::vector<const Core::IPrinterLanguage*> languages_;
    const Core::IPrinterLanguage* selectedLanguage_ = nullptr;
    Core::CompileOptions compileOptions_;
    QString code_;
    int byteCount_ = 0;
    PrintWarningList warnings_;
    bool isExpanded_ = true;
    QString sendStatus_;
    bool sendIsError_ = false;
    QPointer<Command> sendToPrinter_;
    Command* toggleExpanded_ = nullptr;
    QByteArray bytes_;
    std::optional<bool> printerHasRfid_;
    const Core::LabelDocument* document_ = nullptr;
    Core::PrintJob job_;
    QTimer pending_;
};

}  // namespace TarelBarcode::UI::ViewModels
