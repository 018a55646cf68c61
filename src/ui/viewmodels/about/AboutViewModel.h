#pragma once

#include "ui/services/MakerSite.h"
#include "ui/viewmodels/about/UpdateViewModel.h"
#include "ui/viewmodels/common/ObservableObject.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

class MainViewModel;

// One row of the system summary.
struct SystemRow {
    QString Label;
    QString Value;
    bool operator==(const SystemRow&) const = default;
    QString ToString() const;
};

// Who makes the program: shown on the maker tab and in the notice line. Texts a user reads in their
// language (description, location, line of business) are text-table rows.
struct MakerIdentity {
    QString ShortName = QStringLiteral("Tarel");
    QString FullName = QStringLiteral("Tarel Sistemas de Identificación");
    int FirstYear = 2026;
    QString WebAddress = Services::MakerSite::Host();
    QString SupportMail = QStringLiteral("soporte@tarel.example");
    QString SalesMail = QStringLiteral("ventas@tarel.example");
};

// What the about box is built with; every member has a default.
struct AboutServices {
    UpdateServices Update;
    MakerIdentity Maker;
    std::function<QDate()> Today;  // none: the local date
    std::optional<QString> StampedVersion;  // none: the build's
    std::function<void(const QString&)> OpenUrl;  // none: links open nothing
    std::function<void()> ExitApplication;  // none: the program stays
    std::function<void(const QString&)> CopyToClipboard;  // none: nothing is copied
    int CopyFeedbackMs = 2000;
};

// The about box: product, features, maker, system summary and the update panel it owns.
class AboutViewModel : public ObservableObject {
    Q_OBJECT
public:
    explicit AboutViewModel(AboutServices parts = {}, QObject* parent = nullptr);

    UpdateViewModel& Update() { return *update_; }
    const MakerIdentity& Maker() const { return parts_.Maker; }

    // The stamped version up to its first "+", else the program's version as major.minor.build,
    // else "1.0.0".
    static QString ProductVersion(const std::optional<QString>& stamped, const QString& moduleVersion);
    QString ProductVersion() const;
    QString VersionLine() const;
    static QString CodeSample();
    QString CopyrightLine() const;
    // The address shown and the address opened for the maker's three contacts.
    QString WebCaption() const { return parts_.Maker.WebAddress; }
    QString WebLink() const { return QStringLiteral("https://") + parts_.Maker.WebAddress + u'/'; }
    QString SupportLink() const { return QStringLiteral("mailto:") + parts_.Maker.SupportMail; }
    QString SalesLink() const { return QStringLiteral("mailto:") + parts_.Maker.SalesMail; }

    // The main view model the box was opened over, or none. Rebuilds the rows, follows its unsaved
    // changes and starts an update the user already accepted.
    void SetContext(MainViewModel* main);
    const std::vector<SystemRow>& SystemRows() const { return rows_; }
    std::vector<SystemRow> SystemInformation() const;
    QString CopyText() const;
    void Copy();
    const QString& CopyCaption() const { return copyCaption_; }

    // Only https addresses and mail addresses are opened.
    void OpenUrl(const QString& address);
    static bool IsOpenable(const QString& address);
    // Goes to the maker tab and checks when no check or installation runs.
    QCoro::Task<> CheckUpdatesAsync();

    static QString ArchitectureName(const QString& cpu);

signals:
    void CopyCaptionChanged();
    void SystemRowsChanged();
    void TabRequested(int index);

private:
    void SetCopyCaption(const QString& caption);

    AboutServices parts_;
    std::unique_ptr<UpdateViewModel> update_;
    QPointer<MainViewModel> main_;
    std::vector<SystemRow> rows_;
    QString copyCaption_;
    QTimer feedback_;
};

}  // namespace TarelBarcode::UI::ViewModels
