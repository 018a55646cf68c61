// The main view's left column and design area.
#include "core/editing/LabelEditing.h"
#include "ui/assets/Icons.h"
#include "ui/controls/DesignSurface.h"
#include "ui/localization/Texts.h"
#include "ui/styles/Skins.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/mainview/DataSourceViewModel.h"
#include "ui/viewmodels/mainview/EditingViewModel.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/mainview/VariablesPanelViewModel.h"
#include "ui/viewmodels/mainview/ViewOptionsViewModel.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"
#include "ui/views/mainview/LeftColumnPanes.h"
#include "ui/views/mainview/MainView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;
using Localization::Texts;

namespace {

// A section header of the left column: the title and a chevron; checked while the section is open.
QToolButton* SectionToggle(const QString& name, const QString& titleKey)
{
    auto* toggle = new QToolButton;
    toggle->setObjectName(name);
    toggle->setCheckable(true);
    toggle->setChecked(true);
    toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Styles::SetStyleClasses(toggle, QStringLiteral("panelToggle"));
    auto* row = new QHBoxLayout(toggle);
    // Narrow at the chevron's side: "VARIABLES DE LA ETIQUETA" fits beside the column's scroll bar.
    row->setContentsMargins(12, 0, 6, 0);
    row->setSpacing(2);
    auto* title = new QLabel;
    Styles::SetStyleClasses(title, QStringLiteral("panelTitle"));
    Bind::Text(title, titleKey);
    auto* chevron = new QLabel(QString::fromUtf8("\u25BE"));
    Styles::SetStyleClasses(chevron, QStringLiteral("chevron"));
    row->addWidget(title, 1);
    row->addWidget(chevron);
    // The chevron points right while the section is closed.
    QObject::connect(toggle, &QToolButton::toggled, chevron, [chevron](bool open) {
        chevron->setText(open ? QString::fromUtf8("\u25BE") : QString::fromUtf8("\u25B8"));
    });
    return toggle;
}

}  // namespace

// ---- Left column

QWidget* MainView::BuildLeftColumn()
{
    auto* column = new QFrame;
    column->setObjectName(QStringLiteral("LeftColumn"));
    // A finger's scroll bar is 10 wider than the slim one: the column is too, so that three tools
    // still keep their captions ("Rectángulo") beside it.
    column->setFixedWidth(Styles::Skins::TouchStyles() ? 242 : 230);
    Bind::LocalStyle(column,
                     QStringLiteral("QFrame#LeftColumn { background: @TarelPanelBrush; border: none;"
                                    " border-right: 1px solid @TarelLineBrush; }"
                                    "QToolButton[class~=\"tool\"] { background: transparent; border: none;"
                                    " border-radius: 5px; padding: 4px 2px 4px 2px; font-size: 11.5px;"
                                    " color: @TarelInkBrush; }"
                                    "QToolButton[class~=\"tool\"]:hover { background: @TarelHoverBrush; }"
                                    "QToolButton[class~=\"tool\"][class~=\"active\"] {"
                                    " background: @TarelSelectedBrush; font-weight: 600; }"
                                    "QToolButton[class~=\"ds\"] { background: transparent; border: none;"
                                    " border-radius: 0px; padding: 4px 12px 4px 12px; text-align: left;"
                                    " color: @TarelInkBrush; font-size: 12px; }"
                                    "QToolButton[class~=\"ds\"]:hover { background: @TarelHoverBrush; }"
                                    "QFrame[class~=\"varItem\"] { background: transparent; }"
                                    "QFrame[class~=\"varItem\"]:hover { background: @TarelHoverBrush; }"
                                    // A slim bar, so that three tools still fit beside it.
                                    "QScrollBar:vertical { background: transparent; width: 8px; margin: 0px; }"
                                    "QScrollBar::handle:vertical { background: @TarelLineBrush; border-radius: 3px;"
                                    " min-height: 24px; margin: 1px; }"
                                    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
                                    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {"
                                    " background: transparent; }"));
    auto* outer = new QVBoxLayout(column);
    outer->setContentsMargins(0, 0, 1, 0);
    auto* scroll = new QScrollArea;
    // A holder of controls, not one itself: Tab goes to what it holds.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    QVBoxLayout* stack = Form::Column(content);

    auto* toolbox = SectionToggle(QStringLiteral("TglToolbox"), QStringLiteral("PanelToolbox"));
    stack->addWidget(toolbox);
    QWidget* palette = new ToolPaletteView(vm_.Editing());
    stack->addWidget(palette);
    connect(toolbox, &QToolButton::toggled, palette, &QWidget::setVisible);

    auto* sources = SectionToggle(QStringLiteral("TglDataSources"), QStringLiteral("PanelDataSources"));
    stack->addWidget(sources);
    QWidget* kinds = new NewVariablesView(vm_.VariablesPanel());
    stack->addWidget(kinds);
    connect(sources, &QToolButton::toggled, kinds, &QWidget::setVisible);

    auto* variables = SectionToggle(QStringLiteral("TglVariables"), QStringLiteral("PanelVariables"));
    stack->addWidget(variables);
    QWidget* list = new VariablesListView(vm_.VariablesPanel());
    stack->addWidget(list);
    connect(variables, &QToolButton::toggled, list, &QWidget::setVisible);
    stack->addStretch();

    scroll->setWidget(content);
    outer->addWidget(scroll);
    return column;
}

// ---- Design area

QWidget* MainView::BuildDesignArea()
{
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("DesignArea"));
    auto* cell = new QGridLayout(area);
    cell->setContentsMargins(0, 0, 0, 0);
    surface_ = new Controls::DesignSurface;
    surface_->setObjectName(QStringLiteral("Surface"));
    cell->addWidget(surface_, 0, 0);

    inlineEditor_ = new QLineEdit(surface_);
    inlineEditor_->setObjectName(QStringLiteral("InlineEditor"));
    inlineEditor_->hide();
    inlineEditor_->setMinimumSize(60, 0);
    Styles::SetStyleClasses(inlineEditor_, QStringLiteral("inlineEdit"));
    inlineEditor_->installEventFilter(this);

    struct Edge {
        const char* Name;
        IconKey Icon;
        const char* Tip;
        Qt::Alignment Align;
        QMargins Margin;
        bool (ViewModels::MainViewModel::*Read)() const;
        void (ViewModels::MainViewModel::*Write)(bool);
        void (ViewModels::MainViewModel::*Changed)();
    };
    const Edge edges[] = {
        {"ToolboxEdge",
         IconKey::IconLabel,
         "PanelToggleToolbox",
         Qt::AlignLeft | Qt::AlignVCenter,
         {28, 0, 0, 0},
         &ViewModels::MainViewModel::IsToolboxVisible,
         &ViewModels::MainViewModel::SetIsToolboxVisible,
         &ViewModels::MainViewModel::IsToolboxVisibleChanged},
        {"PropertiesEdge",
         IconKey::IconInfo,
         "PanelToggleProperties",
         Qt::AlignRight | Qt::AlignVCenter,
         {0, 0, 8, 0},
         &ViewModels::MainViewModel::IsPropertiesVisible,
         &ViewModels::MainViewModel::SetIsPropertiesVisible,
         &ViewModels::MainViewModel::IsPropertiesVisibleChanged},
    };
    int edgeWidth = 0;
    for (const auto& edge : edges) {
        auto* holder = new QWidget;
        holder->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(edge.Margin);
        auto* button = new QToolButton;
        button->setObjectName(QString::fromLatin1(edge.Name));
        button->setIcon(Assets::Icon(edge.Icon));
        Styles::SetStyleClasses(button, QStringLiteral("panelEdge"));
        Bind::Tip(button, QString::fromLatin1(edge.Tip));
        Bind::Check(button, Bind::Of(vm_, edge.Read, edge.Write, edge.Changed));
        layout->addWidget(button);
        holder->setFixedSize(holder->sizeHint());
        cell->addWidget(holder, 0, 0, edge.Align);
        Bind::Visible(holder, TAREL_GET(vm_, ShowPanelEdges));
        edgeWidth = std::max(edgeWidth, holder->width());
    }
    // A fitted label keeps clear of the floating edge buttons.
    Bind::Follow(surface_, TAREL_GET(vm_, ShowPanelEdges),
                 [this, edgeWidth] { surface_->SetFitReserve(vm_.ShowPanelEdges() ? edgeWidth : 0); });
    BuildSurfaceMenu();
    return area;
}

void MainView::BuildSurfaceMenu()
{
    surfaceMenu_ = new QMenu(this);
    surfaceMenu_->setObjectName(QStringLiteral("SurfaceMenu"));
    // An entry shows its key as a label only: the keys act through the view's shortcuts.
    auto entry = [](QMenu* menu, const char* key, IconKey icon, const QString& gesture) {
        auto* action = menu->addAction(QString());
        action->setObjectName(QString::fromLatin1(key));
        if (icon != IconKey{}) action->setIcon(Assets::Icon(icon));
        Bind::Key(action, QString::fromLatin1(key), [action, gesture](const QString& text) {
            action->setText(gesture.isEmpty() ? text : text + QLatin1Char('\t') + gesture);
        });
        return action;
    };
    // A command's entry is the command's action; the menu holds it, so it is found in the menu by
    // its key, and shows it with or without its icon.
    auto item = [](QMenu* menu, ViewModels::Command* command, bool icon = true) {
        QAction* action = command->Action();
        action->setParent(menu);
        action->setIconVisibleInMenu(icon);
        menu->addAction(action);
        // A command that did not announce a change is read again as the menu opens.
        connect(menu, &QMenu::aboutToShow, action, [action, command] { action->setEnabled(command->CanExecute()); });
        return action;
    };
    auto* properties = entry(surfaceMenu_, "CmdProperties", IconKey::IconInfo, QStringLiteral("F4"));
    connect(properties, &QAction::triggered, this, &MainView::FocusProperties);
    surfaceMenu_->addSeparator();
    item(surfaceMenu_, vm_.Editing().CopyCommand());
    item(surfaceMenu_, vm_.Editing().CutCommand());
    item(surfaceMenu_, vm_.Editing().PasteCommand());
    item(surfaceMenu_, vm_.Editing().DuplicateCommand());
    item(surfaceMenu_, vm_.Editing().DeleteCommand());
    surfaceMenu_->addSeparator();
    item(surfaceMenu_, vm_.Editing().ToggleLockCommand());
    auto* arrange = new QMenu(surfaceMenu_);
    arrange->setIcon(Assets::Icon(IconKey::IconFront));
    Bind::Key(arrange, QStringLiteral("CmdArrange"), [arrange](const QString& text) { arrange->setTitle(text); });
    arrange->menuAction()->setObjectName(QStringLiteral("CmdArrange"));
    item(arrange, vm_.Editing().BringToFrontCommand(), false);
    item(arrange, vm_.Editing().SendToBackCommand(), false);
    arrange->addSeparator();
    item(arrange, vm_.Editing().GroupCommand(), false);
    item(arrange, vm_.Editing().UngroupCommand(), false);
    surfaceMenu_->addMenu(arrange);
    surface_->SetContextMenu(surfaceMenu_);
}

void MainView::WireSurface()
{
    auto showDocument = [this] {
        surface_->SetDocument(&vm_.Controller().Document());
        surface_->Refresh();
    };
    Bind::Follow(surface_, vm_.Controller(), showDocument, &ViewModels::DocumentController::DocumentChanged);
    Bind::Follow(
        surface_, vm_.ViewOptions(),
        [this] {
            if (std::abs(surface_->Zoom() - vm_.ViewOptions().Zoom()) > 1e-9)
                surface_->SetZoom(vm_.ViewOptions().Zoom());
        },
        &ViewModels::ViewOptionsViewModel::ZoomChanged);
    connect(surface_, &Controls::DesignSurface::ZoomChanged, this,
            [this](double zoom) { vm_.ViewOptions().SetZoom(zoom); });
    connect(surface_, &Controls::DesignSurface::CursorPositionChanged, this,
            [this] { vm_.ViewOptions().SetCursorPosition(surface_->CursorPosition()); });
    Bind::Follow(
        surface_, vm_.ViewOptions(), [this] { surface_->SetShowGrid(vm_.ViewOptions().ShowGrid()); },
        &ViewModels::ViewOptionsViewModel::ShowGridChanged);
    Bind::Follow(
        surface_, vm_.Editing(), [this] { surface_->SetIsPlacing(vm_.Editing().IsPlacing()); },
        &ViewModels::EditingViewModel::IsPlacingChanged);
    Bind::Follow(
        surface_, vm_.ViewOptions(), [this] { surface_->SetViewRotation(vm_.ViewOptions().ViewRotation()); },
        &ViewModels::ViewOptionsViewModel::ViewRotationChanged);
    Bind::Follow(
        surface_, vm_.ViewOptions(), [this] { surface_->SetSnapMode(vm_.ViewOptions().SnapMode()); },
        &ViewModels::ViewOptionsViewModel::SnapModeChanged);
    Bind::Follow(
        surface_, vm_.ViewOptions(), [this] { surface_->SetShowObjectNames(vm_.ViewOptions().ShowObjectNames()); },
        &ViewModels::ViewOptionsViewModel::ShowObjectNamesChanged);
    Bind::Follow(
        surface_, vm_.ViewOptions(),
        [this] { surface_->SetShowPrinterElements(vm_.ViewOptions().ShowPrinterElements()); },
        &ViewModels::ViewOptionsViewModel::ShowPrinterElementsChanged);
    Bind::Follow(
        surface_, vm_.ViewOptions(), [this] { surface_->SetShowDataSources(vm_.ViewOptions().ShowDataSources()); },
        &ViewModels::ViewOptionsViewModel::ShowDataSourcesChanged);
    Bind::Follow(
        surface_, vm_.ViewOptions(),
        [this] {
            const QSet<QString> names = vm_.ViewOptions().GraphicObjects();
            surface_->SetGraphicObjects(QStringList(names.begin(), names.end()));
        },
        &ViewModels::ViewOptionsViewModel::GraphicObjectsChanged);

    connect(surface_, &Controls::DesignSurface::DocumentEdited, this,
            [this] { vm_.Controller().Commit(std::nullopt, false); });
    connect(surface_, &Controls::DesignSurface::SelectionChanged, this,
            [this] { vm_.Controller().OnSelectionChanged(surface_->Selection()); });
    connect(surface_, &Controls::DesignSurface::PlaceRequested, this,
            [this](QPointF at) { ViewModels::Detach(vm_.Editing().PlaceObjectAsync(at)); });
    connect(surface_, &Controls::DesignSurface::TextEditRequested, this, &MainView::BeginInlineEdit);
    connect(surface_, &Controls::DesignSurface::RulerUnitRequested, this, &MainView::ShowRulerUnitMenu);

    connect(&vm_.ViewOptions(), &ViewModels::ViewOptionsViewModel::FitRequested, surface_,
            &Controls::DesignSurface::FitToView);
    connect(&vm_.ViewOptions(), &ViewModels::ViewOptionsViewModel::ZoomRequested, surface_,
            &Controls::DesignSurface::ZoomBy);
    connect(&vm_.ViewOptions(), &ViewModels::ViewOptionsViewModel::ZoomToObjectsRequested, surface_,
            &Controls::DesignSurface::ZoomToObjects);
    connect(&vm_.Controller(), &ViewModels::DocumentController::SelectRequested, surface_,
            [this](const Core::ObjectRefs& objects) { surface_->Select(objects); });
    connect(&vm_.Controller(), &ViewModels::DocumentController::SurfaceRefreshRequested, surface_,
            &Controls::DesignSurface::Refresh);
}

}  // namespace TarelBarcode::UI::Views
