#include "ui/viewmodels/MainViewModel.h"

#include "app/localization/Texts.h"
#include "app/services/FilePickers.h"
#include "app/services/PrintErrors.h"
#include "core/languages/RecordCompiler.h"
#include "printing/PrinterTransports.h"

#include <qcoro/qcorofuture.h>

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;

void MainViewModel::RememberCounters(const Core::PrintJob& job)
{
    // Every start is taken from the label as it was printed, then written.
    std::vector<std::pair<Core::CounterVariable*, int64_t>> next;
    for (const auto& variable : document_.Variables)
        if (auto* counter = dynamic_cast<Core::CounterVariable*>(variable.get()); counter && counter->RememberLastValue)
            next.emplace_back(counter, Core::RecordCompiler::NextStart(*counter, document_, job));
    for (const auto& [counter, start] : next) counter->InitialValue = start;
    Commit(std::nullopt, true);
}

QCoro::Task<Services::StorageFile> MainViewModel::PickPrintFileAsync(QString suggestedName, QString extension)
{
    if (!dialogs_) co_return Services::StorageFile();
    Services::StorageFile file = co_await Services::FilePickers::SavePrintFileAsync(
        dialogs_->Storage(), std::move(suggestedName), std::move(extension));
    co_return file;
}

bool MainViewModel::CanSendToPrinter() const
{
    return activePrinter_.has_value() && !codePanel_->Bytes().isEmpty();
}

QCoro::Task<> MainViewModel::SendToPrinterAsync()
{
    if (!activePrinter_) co_return;
    const Printing::PrinterProfile printer = *activePrinter_;
    const Core::IPrinterLanguage* language = codePanel_->SelectedLanguage();
    if (!language || language->Id().compare(printer.LanguageId, Qt::CaseInsensitive) != 0) {
        const QString shown = language ? language->DisplayName() : QString();
        codePanel_->SetSendStatus(Texts::Current().Format("SendLanguageMismatch", shown, printer.Name), true);
        co_return;
    }
    codePanel_->SetSendStatus(Texts::Current()["PrinterSending"], false);
    // What the panel showed when the user asked is what is sent.
    const QByteArray bytes = codePanel_->Bytes();
    std::unique_ptr<Printing::IPrinterTransport> transport = Printing::PrinterTransports::Create(printer);
    QString failure;
    bool sent = false;
    try {
        co_await transport->SendAsync(bytes);
        sent = true;
    } catch (const Printing::PrintException& e) {
        failure = PrintErrors::Describe(e);
    }
    if (!sent) {
        failure.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        failure.replace(u'\n', u' ');
        failure.replace(u'\r', u' ');
        codePanel_->SetSendStatus(failure, true);
        co_return;
    }
    codePanel_->SetSendStatus(Texts::Current().Format("SendDone", static_cast<qlonglong>(bytes.size()), printer.Name),
                              false);
}

AsyncCommand* MainViewModel::SendToPrinterCommand()
{
    return Make(
        sendToPrinterCommand_, [this](QVariant) { return SendToPrinterAsync(); },
        [this](const QVariant&) { return CanSendToPrinter(); });
}

}  // namespace TarelBarcode::UI::ViewModels
