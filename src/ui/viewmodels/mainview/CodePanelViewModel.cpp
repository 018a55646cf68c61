#include "ui/viewmodels/mainview/CodePanelViewModel.h"

#include "core/editing/LabelValidator.h"
#include "ui/localization/Texts.h"

#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace TarelBarcode::UI::ViewModels {

using namespace Core;
using Localization::Texts;

CodePanelViewModel::CodePanelViewModel(std::vector<const IPrinterLanguage*> languages, QObject* parent)
    : CodePanelViewModel(std::move(languages), IsTablet(), parent)
{}

CodePanelViewModel::CodePanelViewModel(std::vector<const IPrinterLanguage*> languages, bool tablet, QObject* parent)
    : QObject(parent),
      languages_(std::move(languages)),
      isExpanded_(!tablet)
{
    if (!languages_.empty()) selectedLanguage_ = languages_.front();
    pending_.setSingleShot(true);
    pending_.setInterval(PauseBeforeCompile);
    connect(&pending_, &QTimer::timeout, this, [this] { Recompile(); });
}

bool CodePanelViewModel::IsTablet()
{
    return qEnvironmentVariable("TAREL_TABLET") == QLatin1String("1");
}

void CodePanelViewModel::SetSelectedLanguage(const IPrinterLanguage* language)
{
    if (selectedLanguage_ == language) return;
    selectedLanguage_ = language;
    Recompile();
    emit SelectedLanguageChanged();
}

void CodePanelViewModel::SetCode(const QString& code)
{
    if (code_ == code) return;
    code_ = code;
    emit CodeChanged();
}

void CodePanelViewModel::SetByteCount(int count)
{
    if (byteCount_ == count) return;
    byteCount_ = count;
    emit ByteCountChanged();
}

void CodePanelViewModel::SetIsExpanded(bool expanded)
{
    if (isExpanded_ == expanded) return;
    isExpanded_ = expanded;
    emit IsExpandedChanged();
}

void CodePanelViewModel::SetSendStatus(const QString& status)
{
    if (sendStatus_ == status) return;
    sendStatus_ = status;
    emit SendStatusChanged();
}

void CodePanelViewModel::SetSendIsError(bool error)
{
    if (sendIsError_ == error) return;
    sendIsError_ = error;
    emit SendIsErrorChanged();
}

void CodePanelViewModel::SetSendToPrinter(Command* command)
{
    sendToPrinter_ = command;
    emit SendToPrinterChanged();
}

Command* CodePanelViewModel::ToggleExpandedCommand()
{
    return LazyCommand(toggleExpanded_, this, [this] { ToggleExpanded(); });
}

void CodePanelViewModel::Show(const LabelDocument* document, std::optional<PrintJob> job)
{
    if (!document) throw std::invalid_argument("document");
    document_ = document;
    job_ = job ? std::move(*job) : PrintJob();
    Recompile();
}

PrintJob CodePanelViewModel::CompileJob() const
{
    if (job_.PrinterHasRfid() == printerHasRfid_) return job_;
    PrintJobSettings settings;
    settings.Quantity = job_.Quantity();
    settings.Values = job_.Values();
    settings.FixedTime = job_.FixedTime();
    settings.Dpi = job_.Dpi();
    settings.IncludeStoredFormat = job_.IncludeStoredFormat();
    settings.PrinterHasRfid = printerHasRfid_;
    return PrintJob(std::move(settings));
}

void CodePanelViewModel::RecompileSoon()
{
    pending_.start();
}

void CodePanelViewModel::CompletePendingCompile()
{
    if (pending_.isActive()) Recompile();
}

void CodePanelViewModel::Recompile()
{
    pending_.stop();
    if (!document_ || !selectedLanguage_) {
        warnings_.Replace({});
        SetCode(QString());
        SetByteCount(0);
        bytes_.clear();
        return;
    }
    SetSendStatus(QString());
    const PrintJob job = CompileJob();
    CompileResult result = selectedLanguage_->Compile(*document_, job, compileOptions_);
    bytes_ = std::move(result.Data);
    SetCode(result.Text);
    SetByteCount(static_cast<int>(bytes_.size()));
    const int32_t dpi = job.Dpi().value_or(document_->Printer.Dpi);
    warnings_.Replace(LabelValidator::Merge(LabelValidator::Validate(*document_, dpi, compileOptions_.Renderer.get()),
                                            result.Warnings));
}

std::optional<SaveFileRequest> CodePanelViewModel::ExportRequest() const
{
    if (bytes_.isEmpty() || !selectedLanguage_) return std::nullopt;
    QString extension = selectedLanguage_->FileExtension();
    while (extension.startsWith(QLatin1Char('.'))) extension.remove(0, 1);
    SaveFileRequest request;
    request.Title = Texts::Current()[QStringLiteral("CmdExport")];
    request.SuggestedName = QStringLiteral("etiqueta.") + extension;
    request.DefaultExtension = extension;
    request.FileTypes = {{selectedLanguage_->DisplayName(), {QStringLiteral("*.") + extension}},
                         {QStringLiteral("PRN"), {QStringLiteral("*.prn")}}};
    return request;
}

bool CodePanelViewModel::ExportTo(const QString& path)
{
    CompletePendingCompile();
    // Only the file name and the system's reason reach the status line, never the code itself.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    written = written && file.write(bytes_) == bytes_.size();
    written = written && file.commit();
    if (written) return true;
    const QString reason = file.errorString();
    file.cancelWriting();
    QString message = Texts::Current().Format(QStringLiteral("FileSaveFailed"), QFileInfo(path).fileName(), reason);
    message.replace(QLatin1Char('\n'), QLatin1Char(' '));
    SetSendIsError(true);
    SetSendStatus(message);
    return false;
}

}  // namespace TarelBarcode::UI::ViewModels
