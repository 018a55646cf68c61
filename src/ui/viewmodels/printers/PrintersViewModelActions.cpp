#include "ui/viewmodels/printers/PrintersViewModel.h"

#include "core/languages/PrinterLanguages.h"
#include "core/languages/PrinterTalk.h"
#include "core/model/LabelObjects.h"
#include "core/model/PrintJob.h"
#include "printing/PrintException.h"
#include "printing/PrinterQuery.h"
#include "printing/PrinterStatus.h"
#include "printing/PrinterTransports.h"
#include "ui/localization/Texts.h"
#include "ui/services/PrintErrors.h"
#include "ui/services/PrinterStatusText.h"

#include <qcoro/qcorofuture.h>

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;
using Printing::ConnectionKind;
using Printing::PrinterProfile;

namespace {

std::unique_ptr<Core::TextObject> FixedText(const char* name, int32_t x, int32_t y, const QString& text, double points)
{
    auto object = std::make_unique<Core::TextObject>();
    object->Name = QString::fromLatin1(name);
    object->X = x;
    object->Y = y;
    object->Source = Core::ValueSource::Fixed(text);
    object->Font.IsPrinterFont = true;
    object->Font.PrinterFontId = QStringLiteral("0");
    object->Font.SizePoints = points;
    return object;
}

}  // namespace

Core::LabelDocument PrintersViewModel::TestLabel(const PrinterProfile& profile, const QDateTime& now)
{
    Core::LabelDocument label;
    label.Name = QStringLiteral("prueba");
    label.Setup.Width = 50000;
    label.Setup.Height = 25000;
    label.Printer.LanguageId = profile.LanguageId;
    label.Printer.Dpi = profile.Dpi;
    auto frame = std::make_unique<Core::RectangleObject>();
    frame->Name = QStringLiteral("Marco");
    frame->X = 1000;
    frame->Y = 1000;
    frame->Width = 48000;
    frame->Height = 23000;
    label.Objects.emplace_back(std::move(frame));
    label.Objects.emplace_back(FixedText("Titulo", 3000, 3000, QStringLiteral("TAREL Dorivur"), 12));
    label.Objects.emplace_back(FixedText("Perfil", 3000, 10000, profile.Name, 8));
    const QString data =
        QString::number(profile.Dpi) + QStringLiteral(" dpi · ") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    label.Objects.emplace_back(FixedText("Datos", 3000, 15000, data, 7));
    return label;
}

Core::LabelDocument PrintersViewModel::TestLabel(const PrinterProfile& profile) const
{
    return TestLabel(profile, parts_.Now());
}

void PrintersViewModel::ShowNote(const QString& text)
{
    SetStatusIsError(false);
    SetStatus(text);
}

// The action is a named local of the caller, which awaits the run: GCC 12 destroys a capturing
// lambda of an awaited expression twice.
// Each action works on a copy of the profile as it was when asked, so edits made while it runs
// don't change what is sent. A failure other than the printer's clears the busy flag before it
// goes on to the crash guard, so the screen never stays locked.
QCoro::Task<> PrintersViewModel::RunAsync(QString startText, const std::function<QCoro::Task<>()>& action)
{
    SetIsBusy(true);
    ShowNote(startText);
    try {
        QCoro::Task<> run = action();
        co_await run;
    } catch (const Printing::PrintException& e) {
        SetStatusIsError(true);
        SetStatus(PrintErrors::Describe(e));
    } catch (...) {
        SetIsBusy(false);
        throw;
    }
    SetIsBusy(false);
}

QCoro::Task<> PrintersViewModel::TestAsync()
{
    if (!selected_) co_return;
    const PrinterProfile profile = selected_->Profile();
    const Core::IPrinterLanguage* language = Core::PrinterLanguages::Find(profile.LanguageId);
    if (!language) co_return;
    const std::function<QCoro::Task<>()> action = [&]() -> QCoro::Task<> {
        Core::PrintJobSettings job;
        job.Dpi = profile.Dpi;
        const QByteArray bytes = language->Compile(TestLabel(profile), Core::PrintJob(job)).Data;
        std::unique_ptr<Printing::IPrinterTransport> transport = Printing::PrinterTransports::Create(profile);
        QFuture<void> sending = transport->SendAsync(bytes);
        co_await sending;
        SetStatus(Texts::Current().Format(QStringLiteral("PrinterTestSent"), static_cast<qlonglong>(bytes.size())));
    };
    co_await RunAsync(Texts::Current()[QStringLiteral("PrinterSending")], action);
}

QCoro::Task<> PrintersViewModel::CheckStatusAsync()
{
    if (!selected_) co_return;
    const PrinterProfile profile = selected_->Profile();
    if (!Printing::StatusQuery::CanQuery(profile)) {
        ShowNote(Texts::Current()[QStringLiteral("PrinterStatusNetworkOnly")]);
        co_return;
    }
    const std::function<QCoro::Task<>()> action = [&]() -> QCoro::Task<> {
        QFuture<Printing::PrinterStatus> query = Printing::StatusQuery::QueryAsync(profile);
        const Printing::PrinterStatus status = co_await query;
        SetStatusIsError(!status.Problems.isEmpty());
        SetStatus(PrinterStatusText::Describe(status));
    };
    co_await RunAsync(Texts::Current()[QStringLiteral("PrinterStatusChecking")], action);
}

QCoro::Task<> PrintersViewModel::CalibrateAsync()
{
    if (!selected_) co_return;
    const PrinterProfile profile = selected_->Profile();
    const std::optional<QByteArray> command =
        Core::PrinterTalk::CalibrationOf(Core::PrinterLanguages::Find(profile.LanguageId));
    if (!command) {
        ShowNote(Texts::Current()[QStringLiteral("PrinterCalibrateUnsupported")]);
        co_return;
    }
    const std::function<QCoro::Task<>()> action = [&]() -> QCoro::Task<> {
        std::unique_ptr<Printing::IPrinterTransport> transport = Printing::PrinterTransports::Create(profile);
        QFuture<void> sending = transport->SendAsync(*command);
        co_await sending;
        SetStatus(Texts::Current()[QStringLiteral("PrinterCalibrateSent")]);
    };
    co_await RunAsync(Texts::Current()[QStringLiteral("PrinterSending")], action);
}

QCoro::Task<> PrintersViewModel::DetectAsync()
{
    if (!selected_) co_return;
    const PrinterProfile profile = selected_->Profile();
    if (profile.Connection != ConnectionKind::Network) {
        ShowNote(Texts::Current()[QStringLiteral("PrinterDetectNetworkOnly")]);
        co_return;
    }
    // A printer of a language without an identity query is told nothing in another's.
    const Core::IPrinterLanguage* language = Core::PrinterLanguages::Find(profile.LanguageId);
    if (!Core::PrinterTalk::IdentityOf(language)) {
        ShowNote(Texts::Current().Format(QStringLiteral("PrinterDetectUnsupported"),
                                         language ? language->DisplayName() : profile.LanguageId));
        co_return;
    }
    // What is learnt belongs to the printer that was asked, even if another row is selected by then.
    QPointer<PrinterItem> asked = selected_;
    const std::function<QCoro::Task<>()> action = [&]() -> QCoro::Task<> {
        QFuture<Core::PrinterInfo> detection = Printing::PrinterQuery::DetectAsync(profile);
        const Core::PrinterInfo info = co_await detection;
        auto learn = [&info](PrinterProfile& p) {
            p.HasRfid = info.HasRfid;
            p.RfidReaderVersion = info.HasRfid ? info.RfidReaderVersion : std::nullopt;
            if (info.Dpi && DpiOptions().contains(*info.Dpi)) p.Dpi = *info.Dpi;
            if (info.PrintWidth) p.MaxPrintWidth = info.PrintWidth;
        };
        if (asked && asked == selected_) {
            Edit(learn);
        } else if (asked && items_.contains(asked.data())) {
            learn(asked->Profile());
            asked->Refresh();
        }
        for (auto changed : {&PrintersViewModel::MaxPrintWidthChanged, &PrintersViewModel::HasRfidChanged,
                             &PrintersViewModel::RfidTextChanged, &PrintersViewModel::DpiChanged})
            Notify(changed);
        const QString dpi = info.Dpi ? QString::number(*info.Dpi) : QStringLiteral("?");
        SetStatus(Texts::Current().Format(
            QString::fromLatin1(info.HasRfid ? "PrinterDetectedRfid" : "PrinterDetectedNoRfid"), dpi));
    };
    co_await RunAsync(Texts::Current()[QStringLiteral("PrinterDetecting")], action);
}

}  // namespace TarelBarcode::UI::ViewModels
