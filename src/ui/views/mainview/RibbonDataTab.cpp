// The ribbon's Data tab: the data source and the variables.
#include "core/model/DataSourceBinding.h"
#include "ui/viewmodels/mainview/DataSourceViewModel.h"
#include "ui/viewmodels/mainview/VariablesPanelViewModel.h"
#include "ui/views/common/ViewBindings.h"
#include "ui/views/mainview/RibbonParts.h"
#include "ui/views/mainview/RibbonTabs.h"

#include <QToolButton>

namespace TarelBarcode::UI::Views::RibbonTabs {

using Assets::IconKey;
using namespace RibbonParts;

// ---- Data tab

QWidget* Data(ViewModels::DataSourceViewModel& data, ViewModels::VariablesPanelViewModel& variables)
{
    using Core::DataProviderKind;
    struct Kind {
        IconKey Icon;
        DataProviderKind Provider;
        const char* Caption;
        const char* Short;  // the caption where the row has no room for the longer one
        const char* Tip;
    };
    const Kind kinds[] = {
        {IconKey::IconExcel, DataProviderKind::Excel, "DataKindExcel", "DataKindExcel", "DataTipExcel"},
        {IconKey::IconTextFile, DataProviderKind::Csv, "DataKindCsv", "DataKindShortCsv", "DataTipCsv"},
        {IconKey::IconSqlite, DataProviderKind::Sqlite, "DataKindSqlite", "DataKindSqlite", "DataTipSqlite"},
        {IconKey::IconAccess, DataProviderKind::Access, "DataKindAccess", "DataKindAccess", "DataTipAccess"},
        {IconKey::IconSqlServer, DataProviderKind::SqlServer, "DataKindSqlServer", "DataKindSqlServer",
         "DataTipSqlServer"},
        {IconKey::IconMySql, DataProviderKind::MySql, "DataKindMySql", "DataKindShortMySql", "DataTipMySql"},
        {IconKey::IconAs400, DataProviderKind::Db2i, "DataKindDb2i", "DataKindShortDb2i", "DataTipDb2i"},
        {IconKey::IconOdbc, DataProviderKind::Odbc, "DataKindOdbc", "DataKindOdbc", "DataTipOdbc"},
    };
    QList<QWidget*> sourceButtons;
    for (const auto& kind : kinds) {
        // In a narrow window the kinds take their short captions: three of their icons are alike.
        auto* button = BigButton(kind.Icon, QString::fromLatin1(kind.Caption), 80, QString::fromLatin1(kind.Short));
        Bind::Command(button, data.NewDataSourceCommand(), QVariant::fromValue(kind.Provider));
        Bind::Tip(button, QString::fromLatin1(kind.Tip));
        if (kind.Provider == DataProviderKind::Access && !data.AccessAvailable()) {
            delete button;
            continue;
        }
        sourceButtons << button;
    }
    auto* sources = Group(QStringLiteral("GroupDataWizard"), Box(Stack::Horizontal, 2, sourceButtons, Qt::AlignTop));

    auto* view = BigButton(data.ViewDataCommand(), 80);
    Bind::Tip(view, QStringLiteral("DataTipView"));
    auto* edit = BigButton(data.EditDataSourceCommand(), 80);
    Bind::Tip(edit, QStringLiteral("DataTipEdit"));
    auto* refresh = BigButton(data.RefreshDataCopyCommand(), 80);
    Bind::TipWhenDisabled(refresh);
    Bind::Follow(
        refresh, data, [&data, refresh] { refresh->setToolTip(data.DataCopyTip()); },
        &ViewModels::DataSourceViewModel::DataCopyTipChanged);
    auto* remove = BigButton(data.RemoveDataSourceCommand(), 80);
    Bind::Tip(remove, QStringLiteral("DataTipRemove"));
    auto* admin =
        Group(QStringLiteral("GroupDataAdmin"), Box(Stack::Horizontal, 2, {view, edit, refresh, remove}, Qt::AlignTop));

    auto* rfid = BigButton(variables.EditRfidCommand());
    Bind::TipWhenDisabled(rfid);
    Bind::Follow(
        rfid, variables, [&variables, rfid] { rfid->setToolTip(variables.RfidButtonTip()); },
        &ViewModels::VariablesPanelViewModel::RfidButtonTipChanged);
    auto* rfidGroup = Group(QStringLiteral("GroupRfid"), rfid);

    return TabPage({sources, admin, rfidGroup});
}

}  // namespace TarelBarcode::UI::Views::RibbonTabs
