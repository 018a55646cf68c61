#include "ui/views/data/DataViewerView.h"

#include "ui/assets/Icons.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/data/DataWizardView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;
using ViewModels::DataViewerViewModel;
using namespace Form;

namespace {

const char* const kViewerStyle = R"(
#DataViewerView { background: @TarelPanelBrush; }
QTableWidget[class~="records"] { border: 1px solid @TarelLineBrush; background: @TarelSurfaceBrush; }
QTableWidget[class~="records"] QHeaderView { background: @TarelPanelBrush; border: none; border-bottom: 1px solid @TarelLineBrush; }
QTableWidget[class~="records"] QHeaderView::section { background: @TarelPanelBrush; border: none;
    font-size: 12px; font-weight: 600; padding: 5px 6px; }
QTableWidget[class~="records"]::item { padding-left: 3px; padding-right: 3px; }
)";

}  // namespace

DataViewerView::DataViewerView(DataViewerViewModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("DataViewerView"));
    setAttribute(Qt::WA_StyledBackground);
    Bind::LocalStyle(this, ScreenSheet() + QString::fromLatin1(kViewerStyle));
    QVBoxLayout* root = Form::Column(this, 8, {16, 14, 16, 14});

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    auto* searchBox = Bind::Text(new QLineEdit, TAREL_PROP(model_, Search));
    searchBox->setObjectName(QStringLiteral("SearchBox"));
    searchBox->setFixedWidth(360);
    Bind::Key(searchBox, QStringLiteral("PrintSearchRecords"),
              [searchBox](const QString& t) { searchBox->setPlaceholderText(t); });
    top->addWidget(searchBox);
    top->addSpacing(4);
    top->addStretch();
    auto* reloadButton = new QPushButton;
    reloadButton->setObjectName(QStringLiteral("ReloadButton"));
    reloadButton->setIcon(Assets::Icon(IconKey::IconRefresh));
    reloadButton->setIconSize(QSize(16, 16));
    reloadButton->setAutoDefault(false);
    Bind::Key(reloadButton, QStringLiteral("PrintReloadRecords"),
              [reloadButton](const QString& t) { reloadButton->setToolTip(t); });
    Bind::Command(reloadButton, model_.LoadCommand());
    top->addWidget(reloadButton);
    auto* closeButton = CommandButton(nullptr, QStringLiteral("Close"), IconKey::IconClose);
    closeButton->setObjectName(QStringLiteral("CloseButton"));
    connect(closeButton, &QPushButton::clicked, this, &DataViewerView::CloseRequested);
    top->addWidget(closeButton);
    root->addLayout(top);

    auto* grid = RecordTable();

    grid->setObjectName(QStringLiteral("Grid"));
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    root->addWidget(grid, 1);
    auto fill = [this, grid] { FillRecordTable(grid, model_.Columns(), model_.Rows()); };
    fill();
    connect(&model_, &DataViewerViewModel::ListsChanged, grid, fill);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    auto* loading = new QProgressBar;
    loading->setObjectName(QStringLiteral("Loading"));
    loading->setRange(0, 0);
    loading->setFixedSize(60, 6);
    loading->setTextVisible(false);
    Bind::Visible(loading, TAREL_GET(model_, IsLoading));
    bottom->addWidget(loading, 0, Qt::AlignVCenter);
    auto* status = Label(QStringLiteral("status"));
    status->setObjectName(QStringLiteral("Status"));
    status->setWordWrap(true);
    Bind::Follow(
        status, model_, [this, status] { status->setText(model_.Status()); }, &DataViewerViewModel::StatusChanged);
    FollowError(status, TAREL_GET(model_, IsError));
    bottom->addWidget(status, 1);
    root->addLayout(bottom);
}

DataViewerWindow::DataViewerWindow(DataViewerViewModel& model, QWidget* owner)
    : ScreenWindow(new DataViewerView(model), {IconKey::IconDatabase, {980, 600}, {560, 360}}, owner)
{
    setWindowTitle(model.Title());
    CloseOn(&View(), &DataViewerView::CloseRequested);
}

}  // namespace TarelBarcode::UI::Views
