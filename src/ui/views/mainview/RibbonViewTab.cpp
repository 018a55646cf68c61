// The ribbon's View tab: zoom, markers, the grid and snapping, rotation, the skin.
#include "ui/styles/SkinOption.h"
#include "ui/styles/Skins.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/mainview/ViewOptionsViewModel.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/InWindowComboBox.h"
#include "ui/views/common/ViewBindings.h"
#include "ui/views/mainview/RibbonParts.h"
#include "ui/views/mainview/RibbonTabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace TarelBarcode::UI::Views::RibbonTabs {

using Assets::IconKey;
using namespace RibbonParts;

namespace {

// The skin's three swatches side by side in a small rounded box.
QIcon Swatch(const Styles::SkinOption& option)
{
    QPixmap pixmap(42, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(0.5, 0.5, 41, 15), 3, 3);
    p.setClipPath(box);
    const QColor colours[] = {option.WindowSwatch(), option.BrandSwatch(), option.AccentSwatch()};
    for (int i = 0; i < 3; ++i) p.fillRect(QRectF(i * 14, 0, 14, 16), colours[i]);
    p.setClipping(false);
    p.setPen(QPen(QColor(0, 0, 0, 0x33), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(box);
    return QIcon(pixmap);
}

QWidget* GridButton(ViewModels::ViewOptionsViewModel* view)
{
    auto* button = BigButton(IconKey::IconGrid, QStringLiteral("CmdGridLines"), 80);
    Bind::Tip(button, QStringLiteral("ViewGridTip"));
    GiveShortCaption(button, QStringLiteral("ViewShortGrid"), 80);
    button->setPopupMode(QToolButton::InstantPopup);
    Styles::AddStyleClass(button, QStringLiteral("noIndicator"));
    auto* menu = new QMenu(button);
    auto* flyout = new QWidget;
    flyout->setObjectName(QStringLiteral("GridFlyout"));
    flyout->setFixedWidth(360 + 8);
    QVBoxLayout* column = Form::Column(flyout, 6, {4, 4, 4, 4});
    auto* show = CheckBox(QStringLiteral("ViewShowGrid"));
    Bind::Check(show, TAREL_PROP(*view, ShowGrid));
    column->addWidget(show);
    auto* fields = new QWidget;
    QGridLayout* gridLayout = Form::Grid(fields, {0, 130}, {.RowGap = 6, .ColumnGap = 10});
    using Getter = Core::Decimal (ViewModels::ViewOptionsViewModel::*)() const;
    using Setter = void (ViewModels::ViewOptionsViewModel::*)(std::optional<Core::Decimal>);
    using Changed = void (ViewModels::ViewOptionsViewModel::*)();
    struct Row {
        const char* Key;
        const char* Name;
        Core::Decimal Minimum;
        Getter Read;
        Setter Write;
        Changed Signal;
    };
    const Core::Decimal quarter = *Core::Decimal::Parse(QStringLiteral("0.25"));
    const Row rows[] = {
        {"ViewGridSizeX", "GridSizeX", quarter, &ViewModels::ViewOptionsViewModel::GridSizeX,
         &ViewModels::ViewOptionsViewModel::SetGridSizeX, &ViewModels::ViewOptionsViewModel::GridSizeXChanged},
        {"ViewGridSizeY", "GridSizeY", quarter, &ViewModels::ViewOptionsViewModel::GridSizeY,
         &ViewModels::ViewOptionsViewModel::SetGridSizeY, &ViewModels::ViewOptionsViewModel::GridSizeYChanged},
        {"ViewGridOffsetX", "GridOffsetX", Core::Decimal(0), &ViewModels::ViewOptionsViewModel::GridOffsetX,
         &ViewModels::ViewOptionsViewModel::SetGridOffsetX, &ViewModels::ViewOptionsViewModel::GridOffsetXChanged},
        {"ViewGridOffsetY", "GridOffsetY", Core::Decimal(0), &ViewModels::ViewOptionsViewModel::GridOffsetY,
         &ViewModels::ViewOptionsViewModel::SetGridOffsetY, &ViewModels::ViewOptionsViewModel::GridOffsetYChanged},
    };
    int r = 0;
    for (const auto& row : rows) {
        QLabel* label = Form::Text(QStringLiteral("fine"), Qt::AutoText);
        Bind::Text(label, QString::fromLatin1(row.Key));
        // A value typed outside the range is held at its nearest end when the entry ends, not dropped.
        Controls::OptionalDecimalBox* box = Form::DecimalBox(row.Minimum, Core::Decimal(100), QStringLiteral("0.##"),
                                                             *Core::Decimal::Parse(QStringLiteral("0.5")));
        box->setObjectName(QString::fromLatin1(row.Name));
        Styles::SetStyleClasses(box, QStringLiteral("fine"));
        box->setKeyboardTracking(false);
        box->SetSuffix(QStringLiteral(" mm"));
        box->setFixedWidth(130);
        const Getter read = row.Read;
        const Setter write = row.Write;
        // Member-pointer calls through a plain pointer: GCC's UBSan misreads them on a reference member.
        ViewModels::ViewOptionsViewModel* model = view;
        Bind::Follow(
            box, *model, [model, box, read] { box->SetValue((model->*read)()); }, row.Signal);
        // The view model keeps its value for an emptied box without a word, so the box shows it again.
        QObject::connect(box, &Controls::OptionalDecimalBox::ValueEdited, box,
                         [model, box, write, read](const Controls::OptionalDecimalBox::Value& value) {
                             (model->*write)(value ? std::optional(value->Round(2)) : std::nullopt);
                             box->SetValue((model->*read)());
                         });
        gridLayout->addWidget(label, r, 0, Qt::AlignVCenter);
        gridLayout->addWidget(box, r, 1);
        ++r;
    }
    Bind::Enabled(fields, TAREL_GET(*view, ShowGrid));
    column->addWidget(fields);
    column->addWidget(Form::Wrapping(QStringLiteral("muted tiny"), QStringLiteral("ViewGridHint")));
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(flyout);
    menu->addAction(action);
    button->setMenu(menu);
    return button;
}

void RefreshSkinNames(QComboBox* skins)
{
    const auto options = skins->findChildren<Styles::SkinOption*>(Qt::FindDirectChildrenOnly);
    for (auto* option : options) {
        const int index = skins->findData(static_cast<int>(option->Skin()));
        if (index >= 0) skins->setItemText(index, option->Name());
    }
}

}  // namespace

// ---- View tab

QWidget* View(ViewModels::MainViewModel& model)
{
    ViewModels::ViewOptionsViewModel* view = &model.ViewOptions();
    auto* fit = BigButton(view->FitCommand(), 90);
    auto* objects = BigButton(view->ZoomToObjectsCommand(), 80);
    // In a narrow window the zoom, grid and rotation buttons show their icons, named by their tips.
    GiveShortCaption(fit, QStringLiteral("ViewShortFit"), 90);
    GiveShortCaption(objects, QStringLiteral("ViewShortObjects"), 80);
    Bind::Tip(objects, QStringLiteral("ViewZoomObjectsTip"));
    auto* zoomIn = SmallButton(view->ZoomInCommand());
    auto* zoomOut = SmallButton(view->ZoomOutCommand());
    GiveShortCaption(zoomIn, QStringLiteral("ViewShortZoomIn"));
    GiveShortCaption(zoomOut, QStringLiteral("ViewShortZoomOut"));
    auto* entry = new QComboBox;
    entry->setObjectName(QStringLiteral("ZoomEntry"));
    entry->setEditable(true);
    entry->setInsertPolicy(QComboBox::NoInsert);
    entry->setFixedWidth(100);
    Styles::SetStyleClasses(entry, QStringLiteral("fine zoom"));
    entry->addItems(view->ZoomPresets());
    Bind::Tip(entry, QStringLiteral("ViewZoomTip"));
    Bind::Follow(
        entry, *view,
        [view, entry] {
            const QSignalBlocker block(entry);
            entry->setCurrentIndex(-1);
            entry->setEditText(view->ZoomEntry());
        },
        &ViewModels::ViewOptionsViewModel::ZoomEntryChanged);
    // Typed or picked, the text goes to the view model, which shows the zoom it took.
    auto take = [view, entry](const QString& text) {
        view->SetZoomEntry(text);
        const QSignalBlocker block(entry);
        entry->setEditText(view->ZoomEntry());
    };
    QObject::connect(entry, &QComboBox::textActivated, entry, take);
    QObject::connect(entry->lineEdit(), &QLineEdit::editingFinished, entry,
                     [entry, take] { take(entry->currentText()); });
    auto* zoomColumn = Box(Stack::Vertical, 1, {zoomIn, zoomOut, entry});
    zoomColumn->layout()->setContentsMargins(4, 0, 0, 0);
    auto* zoom =
        Group(QStringLiteral("GroupZoom"), Box(Stack::Horizontal, 2, {fit, objects, zoomColumn}, Qt::AlignTop));

    struct Marker {
        const char* Key;
        bool (ViewModels::ViewOptionsViewModel::*Read)() const;
        void (ViewModels::ViewOptionsViewModel::*Write)(bool);
        void (ViewModels::ViewOptionsViewModel::*Changed)();
    };
    const Marker markers[] = {
        {"ViewShowNames", &ViewModels::ViewOptionsViewModel::ShowObjectNames,
         &ViewModels::ViewOptionsViewModel::SetShowObjectNames,
         &ViewModels::ViewOptionsViewModel::ShowObjectNamesChanged},
        {"ViewShowPrinterElements", &ViewModels::ViewOptionsViewModel::ShowPrinterElements,
         &ViewModels::ViewOptionsViewModel::SetShowPrinterElements,
         &ViewModels::ViewOptionsViewModel::ShowPrinterElementsChanged},
        {"ViewShowDataSources", &ViewModels::ViewOptionsViewModel::ShowDataSources,
         &ViewModels::ViewOptionsViewModel::SetShowDataSources,
         &ViewModels::ViewOptionsViewModel::ShowDataSourcesChanged},
    };
    QList<QWidget*> markerBoxes;
    for (const auto& m : markers) {
        auto* box = CheckBox(QString::fromLatin1(m.Key));
        Styles::SetStyleClasses(box, QStringLiteral("fine marker"));
        Bind::Tip(box, QString::fromLatin1(m.Key) + QStringLiteral("Tip"));
        Bind::Check(box, Bind::Of(*view, m.Read, m.Write, m.Changed));
        markerBoxes << box;
    }
    auto* markerStack = Box(Stack::Vertical, 0, markerBoxes);
    markerStack->layout()->setContentsMargins(4, 2, 6, 0);
    auto* markerGroup = Group(QStringLiteral("GroupMarkers"), markerStack);

    struct Snap {
        const char* Key;
        const char* Tip;
        bool (ViewModels::ViewOptionsViewModel::*Read)() const;
        void (ViewModels::ViewOptionsViewModel::*Write)(bool);
        void (ViewModels::ViewOptionsViewModel::*Changed)();
    };
    const Snap snaps[] = {
        {"ViewSnapObjects", "ViewSnapObjectsTip", &ViewModels::ViewOptionsViewModel::SnapToObjects,
         &ViewModels::ViewOptionsViewModel::SetSnapToObjects, &ViewModels::ViewOptionsViewModel::SnapToObjectsChanged},
        {"ViewSnapGrid", nullptr, &ViewModels::ViewOptionsViewModel::SnapToGrid,
         &ViewModels::ViewOptionsViewModel::SetSnapToGrid, &ViewModels::ViewOptionsViewModel::SnapToGridChanged},
        {"ViewSnapNone", "ViewSnapNoneTip", &ViewModels::ViewOptionsViewModel::SnapNone,
         &ViewModels::ViewOptionsViewModel::SetSnapNone, &ViewModels::ViewOptionsViewModel::SnapNoneChanged},
    };
    QList<QWidget*> snapButtons;
    for (const auto& s : snaps) {
        auto* radio = new QRadioButton;
        radio->setObjectName(QString::fromLatin1(s.Key));
        radio->setAutoExclusive(false);  // the view model keeps exactly one checked
        // The stack is drawn at three quarters of 16-pixel buttons 32 high (the sheet's "marker"
        // height); a finger's is taller.
        Styles::SetStyleClasses(radio, QStringLiteral("fine marker"));
        Bind::Text(radio, QString::fromLatin1(s.Key));
        if (s.Tip) Bind::Tip(radio, QString::fromLatin1(s.Tip));
        Bind::Check(radio, Bind::Of(*view, s.Read, s.Write, s.Changed));
        snapButtons << radio;
    }
    auto* snapStack = Box(Stack::Vertical, 0, snapButtons);
    snapStack->layout()->setContentsMargins(0, 2, 4, 0);
    auto* grid = Group(QStringLiteral("GroupAlignGrid"), Box(Stack::Horizontal, 6, {GridButton(view), snapStack}));

    auto* rotate = BigButton(view->RotateViewCommand(), 70);
    Bind::Tip(rotate, QStringLiteral("ViewRotateTip"));
    GiveShortCaption(rotate, QStringLiteral("ViewShortRotate"), 70);
    auto* rotation = Group(QStringLiteral("GroupRotation"), rotate);

    // Its list of twelve skins pops up inside the window, scrolling when the window is low.
    auto* skins = new InWindowComboBox;
    skins->setObjectName(QStringLiteral("SkinChooser"));
    skins->setFixedWidth(168);
    skins->setIconSize(QSize(42, 16));
    for (auto skin : model.SkinOptions()) {
        auto* option = new Styles::SkinOption(skin, skins);
        skins->addItem(Swatch(*option), option->Name(), QVariant::fromValue(static_cast<int>(skin)));
        QObject::connect(option, &Styles::SkinOption::NameChanged, skins, [skins] { RefreshSkinNames(skins); });
    }
    Bind::Follow(
        skins, model,
        [skins, &model] { skins->setCurrentIndex(skins->findData(static_cast<int>(model.SelectedSkin()))); },
        &ViewModels::MainViewModel::SelectedSkinChanged);
    QObject::connect(skins, &QComboBox::activated, skins, [skins, &model](int index) {
        model.SetSelectedSkin(static_cast<Services::AppSkin>(skins->itemData(index).toInt()));
    });
    Bind::Tip(skins, QStringLiteral("SkinTip"));
    auto* skinBox = Box(Stack::Vertical, 0, {skins});
    skinBox->layout()->setContentsMargins(0, 8, 0, 0);
    auto* appearance = Group(QStringLiteral("GroupAppearance"), skinBox, false);

    return TabPage({zoom, markerGroup, grid, rotation, appearance});
}

}  // namespace TarelBarcode::UI::Views::RibbonTabs
