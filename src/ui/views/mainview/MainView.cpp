#include "ui/views/mainview/MainView.h"

#include "ui/controls/CodePanelView.h"
#include "ui/controls/DesignSurface.h"
#include "ui/localization/Texts.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/mainview/DataSourceViewModel.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/mainview/VariablesPanelViewModel.h"
#include "ui/viewmodels/mainview/ViewOptionsViewModel.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"
#include "ui/views/mainview/Backstage.h"
#include "ui/views/mainview/CodePanelBridge.h"
#include "ui/views/mainview/CommandFaces.h"
#include "ui/views/mainview/Ribbon.h"
#include "ui/views/mainview/StatusBarView.h"
#include "ui/views/properties/PropertiesView.h"
#include "ui/views/shell/DialogLayer.h"
#include "ui/views/shell/ShellModel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace TarelBarcode::UI::Views {

MainView::MainView(ShellModel& model, ViewModels::MainViewModel& vm, QWidget* parent)
    : QWidget(parent),
      model_(model),
      vm_(vm)
{
    setObjectName(QStringLiteral("MainView"));
    setAttribute(Qt::WA_StyledBackground, true);
    Bind::LocalStyle(this, QStringLiteral("QWidget#MainView { background: @TarelWindowBrush; }"));
    Bind::HideDisabledTipsIn(this);
    GiveCommandFaces(vm_);

    grid_ = new QWidget(this);
    grid_->setObjectName(QStringLiteral("AppGrid"));
    QVBoxLayout* rows = Form::Column(grid_);
    ribbon_ = new Views::Ribbon(vm_, model.Panels().Properties);
    rows->addWidget(ribbon_);
    rows->addWidget(BuildWorkArea(), 1);
    codePanel_ = new Controls::CodePanelView;
    codePanel_->setObjectName(QStringLiteral("CodePanelView"));
    if (ViewModels::CodePanelViewModel* code = model.Panels().Code) codePanel_->SetViewModel(code);
    savePicker_ = std::make_unique<WindowCodeSavePicker>(this);
    codePanel_->SetSavePicker(savePicker_.get());
    rows->addWidget(codePanel_);
    Bind::Follow(
        codePanel_, vm_, [this] { codePanel_->setVisible(!vm_.IsCompact()); },
        &ViewModels::MainViewModel::IsCompactChanged);
    statusBar_ = new StatusBarView(
        {vm_.Printing(), vm_.ViewOptions(), vm_.DataSource(), vm_.VariablesPanel(), vm_.Controller(), vm_.CodePanel()});
    statusBar_->SetLineHeight(vm_.IsTablet() ? 44 : 30);
    // As tall as its line and the strip of a job over it.
    statusBar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    rows->addWidget(statusBar_);

    backstage_ = new BackstageView(vm_, this);
    Bind::Visible(backstage_, TAREL_GET(vm_, IsBackstageOpen));
    // The keys follow what is shown: into the backstage when it opens (so Escape there closes it,
    // wherever the focus was), back to the label when it closes.
    backstage_->setFocusPolicy(Qt::ClickFocus);
    auto open = std::make_shared<bool>(false);
    Bind::Follow(
        backstage_, vm_,
        [this, open] {
            if (vm_.IsBackstageOpen() == *open) return;
            *open = vm_.IsBackstageOpen();
            if (*open && !backstage_->isAncestorOf(QApplication::focusWidget()))
                backstage_->setFocus(Qt::OtherFocusReason);
            else if (!*open)
                surface_->setFocus(Qt::OtherFocusReason);
        },
        &ViewModels::MainViewModel::IsBackstageOpenChanged);

    layer_ = new DialogLayer(this);
    WireSurface();
    BuildShortcuts();
    connect(layer_, &DialogLayer::CoveringChanged, this, &MainView::FollowLayer);
    Bind::Follow(
        this, vm_, [this] { FollowLayer(); }, &ViewModels::MainViewModel::IsBackstageOpenChanged,
        &ViewModels::MainViewModel::BackstagePageChanged);
    Bind::Follow(
        this, vm_.Printing(), [this] { FollowLayer(); }, &ViewModels::PrintingViewModel::PrintPageChanged);
    LayOverlays();
    // After the ribbon: its pages refit in calls queued before the release below.
    HoldPaintsWhileLanguageChanges();
}

// The texts change one by one and the ribbon's pages refit after them: the window shows none of
// the steps between, only the frame laid out in the new language.
void MainView::HoldPaintsWhileLanguageChanges()
{
    connect(&Localization::Texts::Current(), &Localization::Texts::LanguageChanging, this,
            [this] { window()->setUpdatesEnabled(false); });
    connect(&Localization::Texts::Current(), &Localization::Texts::LanguageChanged, this, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                window()->setUpdatesEnabled(true);
            },
            Qt::QueuedConnection);
    });
}

MainView::~MainView()
{
    // The surface must not reach a document that goes away before it.
    if (surface_) surface_->SetDocument(nullptr);
}

void MainView::SetPrintPage(QWidget* page)
{
    backstage_->SetPrintPage(page);
}

QWidget* MainView::BuildWorkArea()
{
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("MainArea"));
    QHBoxLayout* columns = Form::Across(area);
    leftColumn_ = BuildLeftColumn();
    columns->addWidget(leftColumn_);
    columns->addWidget(BuildDesignArea(), 1);
    propertiesColumn_ = BuildPropertiesColumn();
    columns->addWidget(propertiesColumn_);
    Bind::Visible(leftColumn_, TAREL_GET(vm_, ShowToolbox));
    Bind::Visible(propertiesColumn_, TAREL_GET(vm_, ShowProperties));
    return area;
}

QWidget* MainView::BuildPropertiesColumn()
{
    auto* column = new QFrame;
    column->setObjectName(QStringLiteral("PropertiesColumn"));
    column->setFixedWidth(300);
    Bind::LocalStyle(column,
                     QStringLiteral("QFrame#PropertiesColumn { background: @TarelPanelBrush;"
                                    " border: none; border-left: 1px solid @TarelLineBrush; }"));
    QVBoxLayout* layout = Form::Column(column, 0, {1, 0, 0, 0});
    auto* header = new QFrame;
    Styles::SetStyleClasses(header, QStringLiteral("panelHeader"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel;
    Styles::SetStyleClasses(title, QStringLiteral("panelTitle"));
    Bind::Text(title, QStringLiteral("PanelProperties"));
    headerLayout->addWidget(title);
    layout->addWidget(header);
    propertiesSlot_ = new QVBoxLayout;
    propertiesSlot_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(propertiesSlot_, 1);
    // Until the panel is put in, the column says what it will show.
    auto* standIn = new QLabel;
    standIn->setObjectName(QStringLiteral("PropertiesStandIn"));
    standIn->setWordWrap(true);
    standIn->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    standIn->setContentsMargins(14, 12, 14, 12);
    Styles::SetStyleClasses(standIn, QStringLiteral("muted"));
    Bind::Label(standIn, TAREL_GET(vm_.Controller(), SelectionText));
    SetPropertiesPanel(standIn);
    return column;
}

void MainView::SetPropertiesPanel(QWidget* panel)
{
    if (propertiesPanel_) propertiesPanel_->deleteLater();
    propertiesPanel_ = panel;
    propertiesView_ = nullptr;
    if (panel) propertiesSlot_->addWidget(panel, 1);
}

void MainView::SetPropertiesPanel(PropertiesView* panel)
{
    SetPropertiesPanel(static_cast<QWidget*>(panel));
    propertiesView_ = panel;
}

void MainView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOverlays();
    vm_.SetIsCompact(ViewModels::MainViewModel::IsCompactSize(vm_.IsTablet(), width(), height()));
    // Below the default height the code panel gives the design area room for a whole label.
    codePanel_->SetBodyHeight(height() < 760 ? Controls::CodePanelView::LowBodyHeight
                                             : Controls::CodePanelView::BodyHeight);
}

void MainView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    LayOverlays();
    if (!focusedOnce_) {
        focusedOnce_ = true;
        // The keys of the label go to the surface from the start.
        surface_->setFocus(Qt::OtherFocusReason);
    }
}

void MainView::LayOverlays()
{
    grid_->setGeometry(rect());
    backstage_->setGeometry(rect());
    backstage_->raise();
    layer_->raise();
}

}  // namespace TarelBarcode::UI::Views
