// The main view's left column, design area and status bar.
#include "app/localization/Texts.h"
#include "core/editing/LabelEditing.h"
#include "ui/assets/Icons.h"
#include "ui/controls/DesignSurface.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/mainview/DataSourceViewModel.h"
#include "ui/viewmodels/mainview/EditingViewModel.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/mainview/VariablesPanelViewModel.h"
#include "ui/viewmodels/mainview/ViewOptionsViewModel.h"
#include "ui/views/common/ElidedLabel.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"
#include "ui/views/mainview/LiveJobStrip.h"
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

// The status bar's facts, left to right at their own widths: those that don't fit beside the
// printer chooser and the zoom are left out whole, from the end, rather than squeezed and cut.
class FittingRow : public QWidget {
public:
    static constexpr int Spacing = 18;

    FittingRow() { setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); }

    // The item keeps its own visibility (a binding may hide it); the row shows or leaves out its holder.
    void Add(QWidget* item)
    {
        auto* holder = new QWidget(this);
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(item);
        holder->installEventFilter(this);
        item->installEventFilter(this);
        holders_.push_back(holder);
        ArrangeSoon();
    }
    QSize sizeHint() const override
    {
        int height = 0;
        for (const QWidget* holder : holders_) height = std::max(height, holder->sizeHint().height());
        return {0, height};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            ArrangeSoon();
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent*) override { Arrange(); }
    void showEvent(QShowEvent*) override { Arrange(); }

private:
    void ArrangeSoon()
    {
        if (pending_) return;
        pending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                pending_ = false;
                Arrange();
            },
            Qt::QueuedConnection);
    }
    void Arrange()
    {
        int x = 0;
        bool full = false;
        for (QWidget* holder : holders_) {
            QWidget* item = holder->layout()->itemAt(0)->widget();
            const QSize hint = holder->sizeHint();
            const bool fits = !full && !item->isHidden() && x + hint.width() <= width();
            if (!item->isHidden() && !fits) full = true;
            if (!fits) {
                holder->hide();
                continue;
            }
            holder->setGeometry(x, (height() - hint.height()) / 2, hint.width(), hint.height());
            holder->show();
            x += hint.width() + Spacing;
        }
    }

    std::vector<QWidget*> holders_;
    bool pending_ = false;
};

QLabel* StrongLabel()
{
    auto* label = new QLabel;
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

// Double clicks on a variable row edit that row's variable.
class VariableRow : public QFrame {
public:
    VariableRow(QString name, std::function<void(const QString&)> edit) : name_(std::move(name)), edit_(std::move(edit))
    {}

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        edit_(name_);
        event->accept();
    }

private:
    QString name_;
    std::function<void(const QString&)> edit_;
};

// A tool of the palette: never narrower than 60 nor lower than 62, and never lower than its caption
// needs. A fixed minimum height would win over the caption's, and a scrolling column gives its rows
// only their minimum: a caption of two lines ("Código de / barras") would lose its second.
class ToolButton : public QToolButton {
public:
    QSize minimumSizeHint() const override { return {60, std::max(62, sizeHint().height())}; }
};

// At least the given height, and never less than its rows need: a fixed minimum would squash them.
class AtLeastHigh : public QWidget {
public:
    explicit AtLeastHigh(int height) : height_(height) {}
    QSize minimumSizeHint() const override
    {
        QSize size = QWidget::minimumSizeHint();
        size.setHeight(std::max(size.height(), height_));
        return size;
    }

private:
    int height_;
};

}  // namespace

// ---- Left column

QWidget* MainView::BuildLeftColumn()
{
    auto* column = new QFrame;
    column->setObjectName(QStringLiteral("LeftColumn"));
    column->setFixedWidth(230);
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
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* toolbox = SectionToggle(QStringLiteral("TglToolbox"), QStringLiteral("PanelToolbox"));
    stack->addWidget(toolbox);
    QWidget* palette = BuildToolPalette();
    stack->addWidget(palette);
    connect(toolbox, &QToolButton::toggled, palette, &QWidget::setVisible);

    auto* sources = SectionToggle(QStringLiteral("TglDataSources"), QStringLiteral("PanelDataSources"));
    stack->addWidget(sources);
    QWidget* kinds = BuildNewVariables();
    stack->addWidget(kinds);
    connect(sources, &QToolButton::toggled, kinds, &QWidget::setVisible);

    auto* variables = SectionToggle(QStringLiteral("TglVariables"), QStringLiteral("PanelVariables"));
    stack->addWidget(variables);
    QWidget* list = BuildVariables();
    stack->addWidget(list);
    connect(variables, &QToolButton::toggled, list, &QWidget::setVisible);
    stack->addStretch();

    scroll->setWidget(content);
    outer->addWidget(scroll);
    return column;
}

QWidget* MainView::BuildToolPalette()
{
    struct Tool {
        IconKey Icon;
        const char* Key;
    };
    // In the order of the object kinds.
    const Tool tools[] = {
        {IconKey::IconText, "ToolText"},       {IconKey::IconBarcode, "ToolBarcode"},
        {IconKey::IconImage, "ToolImage"},     {IconKey::IconRectangle, "ToolRectangle"},
        {IconKey::IconLine, "ToolLine"},       {IconKey::IconEllipse, "ToolEllipse"},
        {IconKey::IconInverse, "ToolInverse"},
    };
    auto* palette = new QWidget;
    palette->setObjectName(QStringLiteral("ToolPalette"));
    auto* grid = new QGridLayout(palette);
    grid->setContentsMargins(3, 6, 3, 6);
    grid->setSpacing(0);
    int i = 0;
    for (const auto& tool : tools) {
        const auto kind = static_cast<Core::NewObjectKind>(i);
        const QString name = Core::EnumName(kind);
        auto* button = new ToolButton;
        button->setObjectName(QStringLiteral("Tool") + name);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(Assets::Icon(tool.Icon));
        button->setIconSize(QSize(28, 28));
        // 72 wide with room to spare; narrower when the column's scroll bar shows, never cut. A
        // row grows when a caption takes two lines.
        button->setMaximumWidth(72);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        Styles::SetStyleClasses(button, QStringLiteral("tool"));
        Bind::Key(button, QString::fromLatin1(tool.Key),
                  [button](const QString& text) { button->setText(Bind::Wrap(text, button->font(), 56)); });
        Bind::Command(button, vm_.Editing().SelectToolCommand(), QVariant::fromValue(kind));
        Bind::Follow(
            button, vm_.Editing(),
            [this, button, kind] {
                const bool active = vm_.Editing().ActiveTool() == kind;
                if (active)
                    Styles::AddStyleClass(button, QStringLiteral("active"));
                else
                    Styles::RemoveStyleClass(button, QStringLiteral("active"));
            },
            &ViewModels::EditingViewModel::ActiveToolChanged);
        grid->addWidget(button, i / 3, i % 3);
        ++i;
    }
    for (int column = 0; column < 3; ++column) grid->setColumnStretch(column, 1);
    return palette;
}

QWidget* MainView::BuildNewVariables()
{
    struct Kind {
        const char* Name;
        IconKey Icon;
        const char* Key;
        const char* Tip;
    };
    const Kind kinds[] = {
        {"Keyboard", IconKey::IconKeyboard, "VarKeyboard", "VarAddTip"},
        {"Date", IconKey::IconCalendar, "VarDate", "VarAddTip"},
        {"Time", IconKey::IconClock, "VarTime", "VarAddTip"},
        {"Counter", IconKey::IconCounter, "VarCounter", "VarAddTip"},
        {"Formula", IconKey::IconFormula, "VarFormula", "VarFormulaTip"},
        {"Rfid", IconKey::IconRfid, "VarRfid", "VarRfidTip"},
        {"Database", IconKey::IconDatabase, "VarDatabase", "VarDatabaseTip"},
    };
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("NewVariables"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    for (const auto& kind : kinds) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("Var") + QString::fromLatin1(kind.Name));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIcon(Assets::Icon(kind.Icon));
        button->setIconSize(QSize(16, 16));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        Styles::SetStyleClasses(button, QStringLiteral("ds"));
        Bind::Text(button, QString::fromLatin1(kind.Key));
        Bind::Tip(button, QString::fromLatin1(kind.Tip));
        Bind::Command(button, vm_.VariablesPanel().AddVariableCommand(), QString::fromLatin1(kind.Name));
        column->addWidget(button);
    }
    return list;
}

QWidget* MainView::BuildVariables()
{
    auto* panel = new AtLeastHigh(120);
    panel->setObjectName(QStringLiteral("VariablesList"));

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* none = new QLabel;
    none->setObjectName(QStringLiteral("VarNone"));
    none->setWordWrap(true);
    none->setContentsMargins(12, 8, 12, 8);
    none->setStyleSheet(QStringLiteral("font-size: 12px;"));
    Styles::SetStyleClasses(none, QStringLiteral("muted"));
    Bind::Text(none, QStringLiteral("VarNone"));
    Bind::Visible(none,
                  Bind::Of(
                      vm_.VariablesPanel(),
                      [](const ViewModels::VariablesPanelViewModel& panel) { return !panel.HasVariables(); },
                      &ViewModels::VariablesPanelViewModel::HasVariablesChanged));
    column->addWidget(none);
    variableRows_ = new QVBoxLayout;
    variableRows_->setContentsMargins(0, 0, 0, 0);
    variableRows_->setSpacing(0);
    column->addLayout(variableRows_);
    column->addStretch();
    Bind::Follow(
        panel, vm_.VariablesPanel(), [this] { FillVariables(); },
        &ViewModels::VariablesPanelViewModel::VariableItemsChanged);
    return panel;
}

void MainView::FillVariables()
{
    while (auto* item = variableRows_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    for (const auto& item : vm_.VariablesPanel().VariableItems()) {
        const QString name = item.Name();
        auto* row = new VariableRow(
            name, [this](const QString& variable) { vm_.VariablesPanel().EditVariableCommand()->Execute(variable); });
        row->setObjectName(QStringLiteral("VarRow:") + name);
        Styles::SetStyleClasses(row, QStringLiteral("varItem"));
        // Each row keeps its full height; the column scrolls instead.
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(12, 5, 12, 5);
        layout->setSpacing(4);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        // Long names are cut with "…" so the row's buttons stay in view.
        auto* title = new ElidedLabel;
        title->setObjectName(QStringLiteral("VarRowName"));
        title->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 12.5px;"));
        title->setTextFormat(Qt::PlainText);
        title->SetFullText(name);
        auto* details = new ElidedLabel;
        details->setObjectName(QStringLiteral("VarRowDetails"));
        details->setTextFormat(Qt::PlainText);
        details->setStyleSheet(QStringLiteral("font-size: 11px;"));
        Styles::SetStyleClasses(details, QStringLiteral("muted"));
        details->SetFullText(item.TypeName() + QStringLiteral(" \u00B7 ") + item.Details());
        texts->addWidget(title);
        texts->addWidget(details);
        layout->addLayout(texts, 1);
        struct Action {
            ViewModels::Command* Command;
            IconKey Icon;
            const char* Tip;
        };
        for (const Action& action :
             {Action{vm_.VariablesPanel().InsertVariableCommand(), IconKey::IconText, "VarInsert"},
              Action{vm_.VariablesPanel().EditVariableCommand(), IconKey::IconBrush, "VarEdit"},
              Action{vm_.VariablesPanel().DeleteVariableCommand(), IconKey::IconDelete, "CmdDelete"}}) {
            auto* button = new QToolButton;
            button->setObjectName(QString::fromLatin1(action.Tip));
            button->setIcon(Assets::Icon(action.Icon));
            button->setIconSize(QSize(14, 14));
            button->setAutoRaise(true);
            Styles::SetStyleClasses(button, QStringLiteral("ribbon"));
            button->setStyleSheet(QStringLiteral("padding: 3px;"));
            Bind::Tip(button, QString::fromLatin1(action.Tip));
            Bind::Command(button, action.Command, name);
            layout->addWidget(button, 0, Qt::AlignVCenter);
        }
        variableRows_->addWidget(row);
    }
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
    inlineEditor_->setStyleSheet(QStringLiteral("QLineEdit { padding: 0px 2px 0px 2px; border: 2px solid #22C3E6;"
                                                " background: #FFFFFF; color: #000000; }"));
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
        surface_->SetDocument(&vm_.Label().Document());
        surface_->Refresh();
    };
    Bind::Follow(surface_, vm_.Label(), showDocument, &ViewModels::DocumentController::DocumentChanged);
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
            [this] { vm_.Label().Commit(std::nullopt, false); });
    connect(surface_, &Controls::DesignSurface::SelectionChanged, this,
            [this] { vm_.Label().OnSelectionChanged(surface_->Selection()); });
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
    connect(&vm_.Label(), &ViewModels::DocumentController::SelectRequested, surface_,
            [this](const Core::ObjectRefs& objects) { surface_->Select(objects); });
    connect(&vm_.Label(), &ViewModels::DocumentController::SurfaceRefreshRequested, surface_,
            &Controls::DesignSurface::Refresh);
}

// ---- Status bar

QWidget* MainView::BuildStatusBar()
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("StatusBar"));
    Bind::LocalStyle(bar,
                     QStringLiteral("QFrame#StatusBar { background: @TarelSurfaceBrush; border: none;"
                                    " border-top: 1px solid @TarelLineBrush; }"
                                    "QFrame#StatusBar QLabel { font-size: 12px; }"));
    auto* dock = new QHBoxLayout(bar);
    dock->setContentsMargins(12, 0, 12, 0);
    dock->setSpacing(18);

    auto* info = new FittingRow;
    info->setObjectName(QStringLiteral("StatusInfo"));
    auto group = [](int spacing, const QList<QWidget*>& widgets) {
        auto* box = new QWidget;
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(spacing);
        for (QWidget* w : widgets) layout->addWidget(w, 0, Qt::AlignVCenter);
        return box;
    };

    auto* printers = new QComboBox;
    printers->setObjectName(QStringLiteral("StatusPrinter"));
    printers->setMinimumWidth(170);
    printers->setMaximumWidth(260);
    printers->setFixedHeight(24);
    printers->setStyleSheet(QStringLiteral("QComboBox { font-size: 12px; padding: 0px 8px 0px 8px; }"));
    printers->setModel(&vm_.Printing().PrinterStore().Printers());
    printers->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Bind::Key(printers, QStringLiteral("StatusNoPrinter"), [printers](const QString& text) {
        printers->setPlaceholderText(text);
        // The chooser keeps the width it measured for the first text; a new policy measures again.
        printers->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        printers->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    });
    Bind::Tip(printers, QStringLiteral("StatusChoosePrinter"));
    Bind::Follow(
        printers, vm_.Printing(),
        [this, printers] {
            const QSignalBlocker block(printers);
            int index = -1;
            const auto& list = vm_.Printing().PrinterStore().Printers();
            if (const std::optional<QString> shown = vm_.Printing().ShownPrinterName())
                for (qsizetype i = 0; i < list.Count(); ++i)
                    if (list.At(i).Name == *shown) index = static_cast<int>(i);
            printers->setCurrentIndex(index);
        },
        &ViewModels::PrintingViewModel::ShownPrinterChanged);
    connect(printers, &QComboBox::activated, this, [this](int index) {
        const auto& list = vm_.Printing().PrinterStore().Printers();
        if (index >= 0 && index < list.Count()) vm_.Printing().SetActivePrinter(&list.At(index));
    });
    auto* manage = new QToolButton;
    manage->setObjectName(QStringLiteral("StatusManagePrinters"));
    manage->setText(QString::fromUtf8("\u2026"));
    Styles::SetStyleClasses(manage, QStringLiteral("ribbon"));
    manage->setStyleSheet(QStringLiteral("padding: 0px 4px 0px 4px;"));
    Bind::Tip(manage, QStringLiteral("PrintersTitleEllipsis"));
    Bind::Command(manage, vm_.Printing().ManagePrintersCommand());
    // The chooser always keeps its room; the facts after it give way.
    dock->addWidget(group(6, {Form::IconImage(IconKey::IconPrint, 14), printers, manage}));

    auto captioned = [&](const char* key, QLabel* value, const QString& name) {
        auto* caption = new QLabel;
        Bind::Text(caption, QString::fromLatin1(key));
        value->setObjectName(name);
        return group(4, {caption, value});
    };
    auto* language = StrongLabel();
    auto showLanguage = [this, language] {
        const auto* selected = vm_.CodePanel().SelectedLanguage();
        language->setText(selected ? selected->DisplayName() : QString::fromUtf8("\u2014"));
    };
    showLanguage();
    Bind::Follow(language, vm_.ViewOptions(), showLanguage, &ViewModels::ViewOptionsViewModel::GraphicObjectsChanged);
    Bind::Follow(language, vm_.Printing(), showLanguage, &ViewModels::PrintingViewModel::ActivePrinterChanged);
    info->Add(captioned("StatusLanguage", language, QStringLiteral("StatusLanguageValue")));
    auto* dpi = StrongLabel();
    Bind::Label(dpi, TAREL_GET(vm_.ViewOptions(), DpiText));
    info->Add(captioned("StatusResolution", dpi, QStringLiteral("StatusDpi")));
    auto* size = StrongLabel();
    Bind::Label(size, TAREL_GET(vm_.ViewOptions(), LabelSizeText));
    info->Add(captioned("StatusLabel", size, QStringLiteral("StatusLabelSize")));

    auto* dataText = StrongLabel();
    dataText->setObjectName(QStringLiteral("StatusDataSource"));
    auto* data = group(5, {Form::IconImage(IconKey::IconDatabase, 14), dataText});
    Bind::Label(dataText, TAREL_GET(vm_.DataSource(), DataSourceText));
    Bind::Visible(data, TAREL_GET(vm_.DataSource(), HasDataSource));
    info->Add(data);
    auto* rfidText = StrongLabel();
    Bind::LocalStyle(rfidText, QStringLiteral("QLabel { color: @TarelCyanBrush; font-weight: 600; font-size: 12px; }"));
    Bind::Text(rfidText, QStringLiteral("StatusRfidEnabled"));
    auto* rfid = group(5, {Form::IconImage(IconKey::IconRfid, 14), rfidText});
    rfid->setObjectName(QStringLiteral("StatusRfid"));
    Bind::Visible(rfid, TAREL_GET(vm_.VariablesPanel(), IsRfidEnabled));
    info->Add(rfid);
    auto* cursor = new QLabel;
    cursor->setObjectName(QStringLiteral("StatusCursor"));
    cursor->setStyleSheet(QStringLiteral("font-family: \"DejaVu Sans Mono\", monospace; font-size: 11.5px;"));
    Bind::Label(cursor, TAREL_GET(vm_.ViewOptions(), CursorText));
    info->Add(cursor);
    auto* selection = new QLabel;
    selection->setObjectName(QStringLiteral("StatusSelection"));
    Styles::SetStyleClasses(selection, QStringLiteral("muted"));
    Bind::Label(selection, TAREL_GET(vm_.Label(), SelectionText));
    info->Add(selection);
    dock->addWidget(info, 1);
    dock->addWidget(new LiveJobStrip(vm_.Printing()));

    auto* zoomOut = new QToolButton;
    zoomOut->setObjectName(QStringLiteral("StatusZoomOut"));
    zoomOut->setIcon(Assets::Icon(IconKey::IconZoomOut));
    zoomOut->setIconSize(QSize(14, 14));
    Styles::SetStyleClasses(zoomOut, QStringLiteral("ribbon"));
    Bind::Command(zoomOut, vm_.ViewOptions().ZoomOutCommand());
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("ZoomSlider"));
    slider->setFixedWidth(140);
    // Hundredths of the zoom factor: 0.25 to 8.
    slider->setRange(25, 800);
    Bind::Follow(
        slider, vm_.ViewOptions(),
        [this, slider] {
            const QSignalBlocker block(slider);
            slider->setValue(static_cast<int>(std::lround(vm_.ViewOptions().Zoom() * 100)));
        },
        &ViewModels::ViewOptionsViewModel::ZoomChanged);
    connect(slider, &QSlider::valueChanged, this, [this](int value) { vm_.ViewOptions().SetZoom(value / 100.0); });
    auto* zoomIn = new QToolButton;
    zoomIn->setObjectName(QStringLiteral("StatusZoomIn"));
    zoomIn->setIcon(Assets::Icon(IconKey::IconZoomIn));
    zoomIn->setIconSize(QSize(14, 14));
    Styles::SetStyleClasses(zoomIn, QStringLiteral("ribbon"));
    Bind::Command(zoomIn, vm_.ViewOptions().ZoomInCommand());
    auto* percent = StrongLabel();
    percent->setObjectName(QStringLiteral("ZoomPercent"));
    percent->setFixedWidth(44);
    Bind::Label(percent, TAREL_GET(vm_.ViewOptions(), ZoomPercentText));
    dock->addWidget(group(8, {zoomOut, slider, zoomIn, percent}));
    return bar;
}

}  // namespace TarelBarcode::UI::Views
