#include "ui/viewmodels/about/AboutViewModel.h"

#include "ui/localization/Texts.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QUrl>
#include <QVersionNumber>

#ifndef TAREL_PRODUCT_VERSION
#define TAREL_PRODUCT_VERSION ""
#endif

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;

namespace {

// The toolkit the program is built on, fixed at build time.
const QString RuntimeName = QStringLiteral("Qt");

QString Text(const char* key)
{
    return Texts::Current()[QString::fromLatin1(key)];
}

}  // namespace

QString SystemRow::ToString() const
{
    return QStringLiteral("SystemRow { Label = ") + Label + QStringLiteral(", Value = ") + Value + QStringLiteral(" }");
}

AboutViewModel::AboutViewModel(AboutServices parts, QObject* parent)
    : ObservableObject(parent),
      parts_(std::move(parts)),
      update_(std::make_unique<UpdateViewModel>(parts_.Update))
{
    feedback_.setSingleShot(true);
    feedback_.setInterval(parts_.CopyFeedbackMs);
    copyCaption_ = Text("AboutCopyInfo");
    connect(&feedback_, &QTimer::timeout, this, [this] { SetCopyCaption(Text("AboutCopyInfo")); });
    update_->OpenLink = [this](const QString& address) { OpenUrl(address); };
    update_->ExitApplication = [this] {
        if (parts_.ExitApplication) parts_.ExitApplication();
    };
    update_->HasUnsavedChanges = [this] { return main_ && main_->Controller().IsDirty(); };
}

QString AboutViewModel::ProductVersion(const std::optional<QString>& stamped, const QString& moduleVersion)
{
    if (stamped) return stamped->section(u'+', 0, 0);
    const QVersionNumber module = QVersionNumber::fromString(moduleVersion);
    if (!module.isNull())
        return QString::number(module.majorVersion()) + u'.' + QString::number(module.minorVersion()) + u'.'
            + QString::number(module.microVersion());
    return QStringLiteral("1.0.0");
}

QString AboutViewModel::ProductVersion() const
{
    std::optional<QString> stamped = parts_.StampedVersion;
    if (!stamped && !QStringLiteral(TAREL_PRODUCT_VERSION).isEmpty()) stamped = QStringLiteral(TAREL_PRODUCT_VERSION);
    return ProductVersion(stamped, QCoreApplication::applicationVersion());
}

QString AboutViewModel::VersionLine() const
{
    return Texts::Current().Format(QStringLiteral("AboutVersionLine"), ProductVersion(),
                                   RuntimeName + u' ' + QString::number(QT_VERSION_MAJOR));
}

QString AboutViewModel::CodeSample()
{
    return QStringLiteral("^XA\n^CI28^PW800^LL400\n^FO40,40^A0N,40,40\n^FDTAREL Dorivur^FS\n^FO40,100^BY2\n"
                          "^BCN,80,Y,N,N,A\n^FDPRD-000875^FS\n^PQ1\n^XZ");
}

QString AboutViewModel::CopyrightLine() const
{
    const int year = (parts_.Today ? parts_.Today() : QDate::currentDate()).year();
    const int first = parts_.Maker.FirstYear;
    QString years = QString::number(first);
    if (year > first) years += u'\u2013' + QString::number(year);
    return QStringLiteral("© ") + years + u' ' + parts_.Maker.FullName;
}

QString AboutViewModel::ArchitectureName(const QString& cpu)
{
    if (cpu == QLatin1String("x86_64")) return QStringLiteral("X64");
    if (cpu == QLatin1String("i386")) return QStringLiteral("X86");
    if (cpu == QLatin1String("arm64")) return QStringLiteral("Arm64");
    if (cpu == QLatin1String("arm")) return QStringLiteral("Arm");
    return cpu;
}

std::vector<SystemRow> AboutViewModel::SystemInformation() const
{
    std::vector<SystemRow> rows;
    rows.push_back({Text("AboutRowVersion"), ProductVersion()});
    rows.push_back({QStringLiteral("Runtime"), RuntimeName + u' ' + QStringLiteral(QT_VERSION_STR)});
    QString ui = QStringLiteral("Qt Widgets ");
    const QVersionNumber running = QVersionNumber::fromString(QString::fromLatin1(qVersion()));
    ui += running.isNull() ? QString::number(QT_VERSION_MAJOR)
                           : QString::number(running.majorVersion()) + u'.' + QString::number(running.minorVersion())
            + u'.' + QString::number(running.microVersion());
    rows.push_back({Text("AboutRowUi"), ui});
    rows.push_back({Text("AboutRowOs"),
                    QSysInfo::prettyProductName() + QStringLiteral(" (")
                        + ArchitectureName(QSysInfo::currentCpuArchitecture()) + u')'});
    rows.push_back({Text("AboutRowLanguages"), QStringLiteral("ZPL II")});
    if (main_) {
        const auto& printer = main_->Printing().ActivePrinter();
        rows.push_back(
            {Text("AboutRowPrinter"),
             printer ? printer->Name + QStringLiteral(" · ") + printer->ConnectionText() : QStringLiteral("—")});
    }
    return rows;
}

void AboutViewModel::SetContext(MainViewModel* main)
{
    main_ = main;
    rows_ = SystemInformation();
    Notify(&AboutViewModel::SystemRowsChanged);
    if (!main) return;
    if (std::optional<UpdateOffer> pending = main->TakePendingUpdate(); pending && pending->Outcome) {
        update_->UseOutcome(*pending->Outcome);
        update_->InstallCommand()->Execute();
    }
}

QString AboutViewModel::CopyText() const
{
    QStringList lines{QStringLiteral("TAREL Dorivur")};
    for (const SystemRow& row : rows_) lines.append(row.Label + QStringLiteral(": ") + row.Value);
    return lines.join(QStringLiteral("\r\n"));
}

void AboutViewModel::Copy()
{
    if (!parts_.CopyToClipboard) return;
    parts_.CopyToClipboard(CopyText());
    SetCopyCaption(Text("AboutCopied"));
    feedback_.start();
}

void AboutViewModel::SetCopyCaption(const QString& caption)
{
    SetProperty(copyCaption_, caption, &AboutViewModel::CopyCaptionChanged);
}

bool AboutViewModel::IsOpenable(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return false;
    if (url.scheme() == QLatin1String("https")) return !url.host().isEmpty();
    if (url.scheme() == QLatin1String("mailto")) {
        const QString to = url.path();
        return to.count(u'@') == 1 && !to.startsWith(u'@') && !to.endsWith(u'@') && !url.hasQuery();
    }
    return false;
}

void AboutViewModel::OpenUrl(const QString& address)
{
    if (parts_.OpenUrl && IsOpenable(address)) parts_.OpenUrl(address);
}

QCoro::Task<> AboutViewModel::CheckUpdatesAsync()
{
    emit TabRequested(2);
    if (update_->CheckCommand()->CanExecute()) co_await update_->CheckCommand()->ExecuteAsync();
}

}  // namespace TarelBarcode::UI::ViewModels
