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
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 14, 16, 14);
    root->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    SearchBox = Bind::Text(new QLineEdit, TAREL_PROP(model_, Search));
    SearchBox->setObjectName(QStringLiteral("SearchBox"));
    SearchBox->setFixedWidth(360);
    Bind::Key(SearchBox, QStringLiteral("PrintSearchRecords"),
              [this](const QString& t) { SearchBox->setPlaceholderText(t); });
    top->addWidget(SearchBox);
    top->addSpacing(4);
    top->addStretch();
    ReloadButton = new QPushButton;
    ReloadButton->setObjectName(QStringLiteral("ReloadButton"));
    ReloadButton->setIcon(Assets::Icon(IconKey::IconRefresh));
    ReloadButton->setIconSize(QSize(16, 16));
    ReloadButton->setAutoDefault(false);
    Bind::Key(ReloadButton, QStringLiteral("PrintReloadRecords"),
              [this](const QString& t) { ReloadButton->setToolTip(t); });
    Bind::Command(ReloadButton, model_.LoadCommand());
    top->addWidget(ReloadButton);
    CloseButton = CommandButton(nullptr, QStringLiteral("Close"), IconKey::IconClose);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    connect(CloseButton, &QPushButton::clicked, this, &DataViewerView::CloseRequested);
    top->addWidget(CloseButton);
    root->addLayout(top);

    Grid = RecordTable();

    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    root->addWidget(Grid, 1);
    auto fill = [this] { FillRecordTable(Grid, model_.Columns(), model_.Rows()); };
    fill();
    connect(&model_, &DataViewerViewModel::ListsChanged, Grid, fill);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    Loading = new QProgressBar;
    Loading->setObjectName(QStringLiteral("Loading"));
    Loading->setRange(0, 0);
    Loading->setFixedSize(60, 6);
    Loading->setTextVisible(false);
    Bind::Visible(Loading, TAREL_GET(model_, IsLoading));
    bottom->addWidget(Loading, 0, Qt::AlignVCenter);
    Status = Label(QStringLiteral("status"));
    Status->setObjectName(QStringLiteral("Status"));
    Status->setWordWrap(true);
    Status->setStyleSheet(QStringLiteral("font-size: 12px;"));
    Bind::Follow(
        Status, model_, [this] { Status->setText(model_.Status()); }, &DataViewerViewModel::StatusChanged);
    FollowError(Status, TAREL_GET(model_, IsError));
    bottom->addWidget(Status, 1);
    root->addLayout(bottom);
}

DataViewerWindow::DataViewerWindow(DataViewerViewModel& model, QWidget* owner)
    : ScreenWindow(new DataViewerView(model), {IconKey::IconDatabase, {980, 600}, {560, 360}}, owner)
{
    setWindowTitle(model.Title());
    CloseOn(&View(), &DataViewerView::CloseRequested);
}

}  // namespace TarelBarcode::UI::Views
