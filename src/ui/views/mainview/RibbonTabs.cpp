// The Home, View, Data and Help tabs of the ribbon.
#include "app/localization/Texts.h"
#include "core/editing/LabelEditing.h"
#include "core/model/DataSourceBinding.h"
#include "ui/styles/SkinOption.h"
#include "ui/styles/Skins.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/mainview/DataSourceViewModel.h"
#include "ui/viewmodels/mainview/EditingViewModel.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/mainview/VariablesPanelViewModel.h"
#include "ui/viewmodels/mainview/ViewOptionsViewModel.h"
#include "ui/viewmodels/properties/FontProperties.h"
#include "ui/viewmodels/properties/PropertiesTables.h"
#include "ui/views/common/InWindowComboBox.h"
#include "ui/views/common/ViewBindings.h"
#include "ui/views/mainview/Ribbon.h"
#include "ui/views/mainview/RibbonParts.h"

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

namespace TarelBarcode::UI::Views {

using Assets::IconKey;
using Localization::Texts;
using ViewModels::IFontProperties;
using namespace RibbonParts;

namespace {

// The skin's three swatches side by side in a small rounded box.
QIcon Swatch(const Styles::SkinOption& option)
{
    // The pixmap matches the icon size of 42 by 16 set on the skin list, so the swatches are drawn
    // unscaled there. A new QPixmap holds undefined pixels until it is filled, and the corners
    // outside the rounded box have to stay transparent.
    QPixmap pixmap(42, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The half-pixel inset centres a 1-pixel line on pixel middles: from 0.5 to 41.5 across, the
    // pen covers exactly 0 to 42, so the border stays sharp and nothing of it falls off the edge.
    box.addRoundedRect(QRectF(0.5, 0.5, 41, 15), 3, 3);
    p.setClipPath(box);
    const QColor colours[] = {option.WindowSwatch(), option.BrandSwatch(), option.AccentSwatch()};
    // Each band is 14 wide: i = 0 fills 0 to 14, i = 1 fills 14 to 28 and i = 2 fills 28 to 42,
    // the whole width. The clip path rounds the outer corners of the first and the last band.
    for (int i = 0; i < 3; ++i) p.fillRect(QRectF(i * 14, 0, 14, 16), colours[i]);
    // The clip has to go before the border is drawn. It runs along the middle of the border line
    // and would cut away its outer half.
    p.setClipping(false);
    // Black at alpha 0x33, that is 51 of 255 or a fifth, darkens the edge of light and dark
    // swatches alike without hiding their colour.
    p.setPen(QPen(QColor(0, 0, 0, 0x33), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(box);
    return QIcon(pixmap);
}

// Makes a checkable letter button for one font style. The name only identifies the control, while
// the letter comes from the text key and so follows the localization. All the toggles share one
// tip. The caller sets the checked and enabled state and connects the signal; BuildFontGroup does
// both.
QToolButton* Toggle(const QString& name, const QString& letterKey)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setCheckable(true);
    button->setMinimumWidth(26);
    Styles::SetStyleClasses(button, QStringLiteral("ribbon"));
    Bind::Text(button, letterKey);
    Bind::Tip(button, QStringLiteral("FontStyleHint"));
    Bind::TipWhenDisabled(button);
    return button;
}

QCheckBox* CheckBox(const QString& key)
{
    auto* box = new QCheckBox;
    box->setObjectName(key);
    Bind::Text(box, key);
    return box;
}

}  // namespace

// ---- Home tab

QWidget* Ribbon::BuildHomeTab()
{
    // Most buttons here take caption, icon and enabled state from their command's action, so this
    // method mainly decides the layout. The exceptions are the alignment buttons, which pass a
    // parameter, and the font group, which has its own builder.
    auto* paste = BigButton(model_.Editing().PasteCommand());
    auto* cut = SmallButton(model_.Editing().CutCommand());
    auto* copy = SmallButton(model_.Editing().CopyCommand());
    auto* copyFormat = SmallButton(IconKey::IconBrush, QStringLiteral("CmdCopyFormat"));
    copyFormat->setEnabled(false);
    Bind::Tip(copyFormat, QStringLiteral("ComingLater"));
    auto* clipboard =
        Group(QStringLiteral("GroupClipboard"),
              Box(Stack::Horizontal, 2, {paste, Box(Stack::Vertical, 0, {cut, copy, copyFormat})}, Qt::AlignTop));

    auto* undo = SmallButton(model_.Label().UndoCommand());
    auto* redo = SmallButton(model_.Label().RedoCommand());
    auto* remove = SmallButton(model_.Editing().DeleteCommand());
    auto* duplicate = SmallButton(model_.Editing().DuplicateCommand());
    auto* edit = Group(QStringLiteral("GroupEdit"),
                       Box(Stack::Horizontal, 4,
                           {Box(Stack::Vertical, 0, {undo, redo}), Box(Stack::Vertical, 0, {remove, duplicate})}));

    auto* print = BigButton(model_.Printing().PrintCommand());
    auto* properties = BigButton(model_.LabelPropertiesCommand(), 90);
    auto* action = Group(QStringLiteral("GroupAction"), Box(Stack::Horizontal, 2, {print, properties}, Qt::AlignTop));

    using Core::AlignMode;
    // One cell of the alignment grid. Mode decides what the command gets as its parameter, so an
    // entry with a mode needs a command that expects an AlignMode, and an entry without one needs
    // a command that takes none.
    struct AlignEntry {
        IconKey Icon;
        const char* Tip;
        std::optional<AlignMode> Mode;  // none: a distribute command
        ViewModels::Command* Command;
    };
    // The first row works across the label and the second up and down, each ending in its
    // distribute command. Six of the eight cells share AlignCommand and differ only in the mode
    // they pass.
    const AlignEntry rows[2][4] = {
        {{IconKey::IconAlignLeft, "CmdAlignLeft", AlignMode::Left, model_.Editing().AlignCommand()},
         {IconKey::IconAlignCenter, "CmdAlignCenter", AlignMode::Center, model_.Editing().AlignCommand()},
         {IconKey::IconAlignRight, "CmdAlignRight", AlignMode::Right, model_.Editing().AlignCommand()},
         {IconKey::IconDistributeH, "CmdDistributeH", std::nullopt, model_.Editing().DistributeHorizontallyCommand()}},
        {{IconKey::IconAlignTop, "CmdAlignTop", AlignMode::Top, model_.Editing().AlignCommand()},
         {IconKey::IconAlignMiddle, "CmdAlignMiddle", AlignMode::Middle, model_.Editing().AlignCommand()},
         {IconKey::IconAlignBottom, "CmdAlignBottom", AlignMode::Bottom, model_.Editing().AlignCommand()},
         {IconKey::IconDistributeV, "CmdDistributeV", std::nullopt, model_.Editing().DistributeVerticallyCommand()}},
    };
    QList<QWidget*> alignRows;
    for (const auto& row : rows) {
        QList<QWidget*> buttons;
        for (const auto& entry : row) {
            auto* button = IconButton(entry.Icon, QString::fromLatin1(entry.Tip));
            // The mode travels in a QVariant. The cell CmdAlignLeft runs AlignCommand with
            // AlignMode::Left, while CmdDistributeH has no mode and binds its command with an
            // invalid QVariant, meaning no parameter.
            Bind::Command(button, entry.Command, entry.Mode ? QVariant::fromValue(*entry.Mode) : QVariant());
            buttons << button;
        }
        alignRows << Box(Stack::Horizontal, 2, buttons);
    }
    auto* align = Group(QStringLiteral("GroupAlign"), Box(Stack::Vertical, 2, alignRows));

    auto* group = SmallButton(model_.Editing().GroupCommand());
    auto* ungroup = SmallButton(model_.Editing().UngroupCommand());
    auto* front = SmallButton(model_.Editing().BringToFrontCommand());
    auto* back = SmallButton(model_.Editing().SendToBackCommand());
    auto* objects = Group(
        QStringLiteral("GroupObjects"),
        Box(Stack::Horizontal, 4, {Box(Stack::Vertical, 0, {group, ungroup}), Box(Stack::Vertical, 0, {front, back})}),
        false);

    // The list order is the order on screen, left to right. The objects group was built without a
    // separator because it stands last; a group added after it would need that flag moved.
    return TabPage({clipboard, edit, BuildFontGroup(), action, align, objects});
}

QWidget* Ribbon::BuildFontGroup()
{
    // Builds the widgets first, then a function that copies the font's state into them, and only
    // then connects their signals. State flows from font to widgets through that function and from
    // widgets to font through the connections at the end.
    auto* choice = new QComboBox;
    choice->setObjectName(QStringLiteral("FontChoice"));
    choice->setFixedWidth(190);
    choice->setStyleSheet(QStringLiteral("font-size: 12px;"));
    choice->setMaxVisibleItems(18);  // about 420 pixels of list
    Bind::Tip(choice, QStringLiteral("PropFont"));
    auto* size = new RibbonNumberBox(1);
    size->setObjectName(QStringLiteral("FontSize"));
    size->setFixedWidth(64);
    size->setStyleSheet(QStringLiteral("font-size: 12px;"));
    size->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The size is in points, from 2 to 400. The box can also be empty, which stands for no size
    // and is passed on as no value.
    size->setRange(2, 400);
    size->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);  // a typed "1" is held at 2
    size->setSingleStep(1);
    size->setToolTip(QStringLiteral("pt"));
    auto* bold = Toggle(QStringLiteral("Bold"), QStringLiteral("FontBoldLetter"));
    bold->setStyleSheet(QStringLiteral("font-weight: 700;"));
    auto* italic = Toggle(QStringLiteral("Italic"), QStringLiteral("FontItalicLetter"));
    italic->setStyleSheet(QStringLiteral("font-style: italic;"));
    auto* underline = Toggle(QStringLiteral("Underline"), QStringLiteral("FontUnderlineLetter"));
    underline->setStyleSheet(QStringLiteral("text-decoration: underline;"));
    auto* printerOnly = CheckBox(QStringLiteral("PrinterFontsOnly"));
    printerOnly->setStyleSheet(QStringLiteral("font-size: 12px; margin-left: 8px;"));

    auto* content = Box(
        Stack::Vertical, 6,
        {Box(Stack::Horizontal, 4, {choice, size}), Box(Stack::Horizontal, 2, {bold, italic, underline, printerOnly})});
    auto* group = Group(QStringLiteral("GroupFont"), content);

    // A local copy lets the lambdas capture the pointer itself instead of going through this. They
    // keep it as a plain pointer, so the font object has to live as long as the group can still
    // react to signals.
    IFontProperties* font = font_;
    // Copies the whole state of the font into the widgets. It runs once while the group is built
    // and again on each font change, so it must work from any earlier state of the widgets and
    // must not write anything back to the font.
    auto show = [=] {
        // There are two levels of enabling. Any text allows the font list, the size and the
        // printer-fonts box, but bold, italic and underline need a text in a system font. Without
        // a font object both are false and everything is disabled.
        const bool text = font && font->IsText();
        const bool system = font && font->IsSystemFontText();
        choice->setEnabled(text);
        size->setEnabled(text);
        printerOnly->setEnabled(text);
        for (QToolButton* b : {bold, italic, underline}) b->setEnabled(system);
        // This return guards all the code below, which uses the font without checking it again.
        if (!font) {
            size->SetOptionalValue(std::nullopt);
            return;
        }
        {
            const QSignalBlocker block(choice);
            const QStringList& choices = font->FontChoices();
            // The list is rebuilt only if it differs. Counts are compared first, then items one by
            // one until the first mismatch: lists of equal length that differ at index 3 stop
            // there and are refilled. Equal lists keep their items, which spares a refill on each
            // change of the font.
            bool same = choice->count() == choices.size();
            for (int i = 0; same && i < choices.size(); ++i) same = choice->itemText(i) == choices[i];
            if (!same) {
                choice->clear();
                choice->addItems(choices);
            }
            // Index -1 shows no selection. It is used when the font reports no choice, and indexOf
            // also gives it when the choice is not in the list.
            choice->setCurrentIndex(font->FontChoice() ? choices.indexOf(*font->FontChoice()) : -1);
        }
        // Without a text selected the box is empty: the size of a text selected before is no one's.
        const auto& points = font->FontSize();
        size->SetOptionalValue(text && points ? std::optional<double>(ViewModels::PropertiesNumbers::ToDouble(*points))
                                              : std::nullopt);
        const std::pair<QToolButton*, bool> states[] = {
            {bold, font->Bold()}, {italic, font->Italic()}, {underline, font->Underline()}};
        // A toggle emits toggled when code sets it too, not only on a click. Without the blocker,
        // showing the state of a newly selected text would call SetBold and its siblings and edit
        // that text. The blocker lasts for one pass of the loop, so the signals work again
        // afterwards.
        for (const auto& [button, on] : states) {
            const QSignalBlocker block(button);
            button->setChecked(on);
        }
        // Blocked for the same reason as the toggles: setChecked would otherwise reach
        // SetPrinterFontsOnly.
        const QSignalBlocker block(printerOnly);
        printerOnly->setChecked(font->PrinterFontsOnly());
    };
    // Runs before the check for a missing font, so that a group without one is still shown
    // disabled and with an empty size.
    show();
    // The handlers below use the font unconditionally, so none may be connected without one.
    if (!font) return group;
    // The group is passed along as the object the subscription belongs to, and the connections
    // below use it as their context, so Qt drops them when the group is destroyed.
    font->OnFontChanged(group, show);
    // The activated signal comes only from the user's pick, not from setCurrentIndex, so
    // refreshing the list does not set the font. The font takes the item's text, not its index,
    // because the list can be refilled with other choices.
    connect(choice, &QComboBox::activated, group,
            [font, choice](int index) { font->SetFontChoice(choice->itemText(index)); });
    // An emptied box is passed on as no size. A number goes from the double of the spin box to the
    // Decimal the font stores, the reverse of the conversion made when the size is shown.
    connect(size, &RibbonNumberBox::Edited, group, [font](std::optional<double> points) {
        font->SetFontSize(points ? std::optional<Core::Decimal>(ViewModels::PropertiesNumbers::FromDouble(*points))
                                 : std::nullopt);
    });
    connect(bold, &QToolButton::toggled, group, [font](bool on) { font->SetBold(on); });
    connect(italic, &QToolButton::toggled, group, [font](bool on) { font->SetItalic(on); });
    connect(underline, &QToolButton::toggled, group, [font](bool on) { font->SetUnderline(on); });
    connect(printerOnly, &QCheckBox::toggled, group, [font](bool on) { font->SetPrinterFontsOnly(on); });
    return group;
}

// ---- View tab

QWidget* Ribbon::BuildViewTab()
{
    // The lambdas below copy this pointer, so they reach the view model directly and do not depend
    // on a local variable of this method.
    ViewModels::ViewOptionsViewModel* view = &model_.ViewOptions();
    auto* fit = BigButton(view->FitCommand(), 90);
    auto* objects = BigButton(view->ZoomToObjectsCommand(), 80);
    // In a narrow window the zoom, grid and rotation buttons show their icons, named by their tips.
    for (QToolButton* button : {fit, objects}) button->setProperty("ribbonCollapsible", true);
    Bind::Tip(objects, QStringLiteral("ViewZoomObjectsTip"));
    auto* zoomIn = SmallButton(view->ZoomInCommand());
    auto* zoomOut = SmallButton(view->ZoomOutCommand());
    auto* entry = new QComboBox;
    entry->setObjectName(QStringLiteral("ZoomEntry"));
    entry->setEditable(true);
    // Typed zooms must not join the presets; by default an editable combo box adds the entered
    // text to its list.
    entry->setInsertPolicy(QComboBox::NoInsert);
    entry->setFixedWidth(100);
    entry->setStyleSheet(QStringLiteral("font-size: 12px; margin-left: 4px; margin-top: 1px;"));
    entry->addItems(view->ZoomPresets());
    Bind::Tip(entry, QStringLiteral("ViewZoomTip"));
    Bind::Follow(
        entry, *view,
        [view, entry] {
            const QSignalBlocker block(entry);
            // The order matters: changing the index of an editable combo box rewrites its edit
            // text, so the index is cleared first and the zoom written after it. With index -1 no
            // preset counts as current while the text shows another zoom.
            entry->setCurrentIndex(-1);
            entry->setEditText(view->ZoomEntry());
        },
        &ViewModels::ViewOptionsViewModel::ZoomEntryChanged);
    // Typed or picked, the text goes to the view model, which shows the zoom it took.
    auto take = [view, entry](const QString& text) {
        // The setter may take a different zoom from the one typed, so the entry is read back at
        // once. This also replaces text the view model did not take, even if its zoom stayed the
        // same and no change was signalled.
        view->SetZoomEntry(text);
        const QSignalBlocker block(entry);
        entry->setEditText(view->ZoomEntry());
    };
    // A pick from the list arrives through textActivated, typed text through editingFinished on
    // Enter or on losing the focus. One entry can come through both; the second call then passes
    // the text the first one read back.
    connect(entry, &QComboBox::textActivated, entry, take);
    connect(entry->lineEdit(), &QLineEdit::editingFinished, entry, [entry, take] { take(entry->currentText()); });
    auto* zoomColumn = Box(Stack::Vertical, 1, {zoomIn, zoomOut, entry});
    zoomColumn->layout()->setContentsMargins(4, 0, 0, 0);
    auto* zoom =
        Group(QStringLiteral("GroupZoom"), Box(Stack::Horizontal, 2, {fit, objects, zoomColumn}, Qt::AlignTop));

    // One row describes one check box: its text key and the view model's getter, setter and change
    // signal as member pointers. A further marker option needs only a new row.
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
        box->setFixedHeight(24);
        box->setStyleSheet(QStringLiteral("font-size: 12px; padding-left: 4px;"));
        // The tip key is built from the caption key: ViewShowNames gets the tip ViewShowNamesTip.
        // A new marker therefore needs a second text under the derived key.
        Bind::Tip(box, QString::fromLatin1(m.Key) + QStringLiteral("Tip"));
        // Ties the box to the three members of the row: Read gives its state, Write takes the
        // user's change and Changed tells when to read again.
        Bind::Check(box, Bind::Of(*view, m.Read, m.Write, m.Changed));
        markerBoxes << box;
    }
    auto* markerStack = Box(Stack::Vertical, 0, markerBoxes);
    markerStack->layout()->setContentsMargins(4, 2, 6, 0);
    auto* markerGroup = Group(QStringLiteral("GroupMarkers"), markerStack);

    // Like Marker, but with a tip key of its own, which may be null for an option without a tip,
    // as ViewSnapGrid shows.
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
        // With Qt's exclusivity off, a click can also uncheck the checked button, so holding to
        // one choice rests on the setters and change signals of the three properties.
        radio->setAutoExclusive(false);  // the view model keeps exactly one checked
        // The stack is drawn at three quarters of 16-pixel buttons 32 high.
        radio->setFixedHeight(24);
        radio->setStyleSheet(QStringLiteral("font-size: 12px; padding-left: 4px;"));
        Bind::Text(radio, QString::fromLatin1(s.Key));
        if (s.Tip) Bind::Tip(radio, QString::fromLatin1(s.Tip));
        Bind::Check(radio, Bind::Of(*view, s.Read, s.Write, s.Changed));
        snapButtons << radio;
    }
    auto* snapStack = Box(Stack::Vertical, 0, snapButtons);
    snapStack->layout()->setContentsMargins(0, 2, 4, 0);
    auto* grid = Group(QStringLiteral("GroupAlignGrid"), Box(Stack::Horizontal, 6, {BuildGridButton(), snapStack}));

    auto* rotate = BigButton(view->RotateViewCommand(), 70);
    Bind::Tip(rotate, QStringLiteral("ViewRotateTip"));
    rotate->setProperty("ribbonCollapsible", true);
    auto* rotation = Group(QStringLiteral("GroupRotation"), rotate);

    // Its list of twelve skins pops up inside the window, scrolling when the window is low.
    skins_ = new InWindowComboBox;
    skins_->setObjectName(QStringLiteral("SkinChooser"));
    skins_->setFixedWidth(168);
    skins_->setIconSize(QSize(42, 16));
    // Each option is a child of the combo box. That ties its lifetime to the list and lets
    // RefreshSkinNames find it again.
    for (auto skin : model_.SkinOptions()) {
        auto* option = new Styles::SkinOption(skin, skins_);
        // The skin's number is stored as item data and is the key for every lookup in this list,
        // so the code does not rely on an item's position matching the enum's value.
        skins_->addItem(Swatch(*option), option->Name(), QVariant::fromValue(static_cast<int>(skin)));
        // A name change of any one option refreshes the names of all; the handler does not need to
        // know which one sent it.
        connect(option, &Styles::SkinOption::NameChanged, this, &Ribbon::RefreshSkinNames);
    }
    // Finds the selected skin by its item data. A skin missing from the list gives -1 and leaves
    // the box without a selection.
    Bind::Follow(
        skins_, model_, [this] { skins_->setCurrentIndex(skins_->findData(static_cast<int>(model_.SelectedSkin()))); },
        &ViewModels::MainViewModel::SelectedSkinChanged);
    // Only a pick by the user emits activated, so the setCurrentIndex above does not set the skin
    // a second time. The item data is turned back into the enum it was stored from.
    connect(skins_, &QComboBox::activated, this, [this](int index) {
        model_.SetSelectedSkin(static_cast<Services::AppSkin>(skins_->itemData(index).toInt()));
    });
    Bind::Tip(skins_, QStringLiteral("SkinTip"));
    auto* skinBox = Box(Stack::Vertical, 0, {skins_});
    skinBox->layout()->setContentsMargins(0, 8, 0, 0);
    auto* appearance = Group(QStringLiteral("GroupAppearance"), skinBox, false);

    return TabPage({zoom, markerGroup, grid, rotation, appearance});
}

QWidget* Ribbon::BuildGridButton()
{
    // The button has no command. A click opens a menu whose single entry is a panel with the
    // grid's settings, each control of it bound straight to the view options.
    ViewModels::ViewOptionsViewModel* view = &model_.ViewOptions();
    auto* button = BigButton(IconKey::IconGrid, QStringLiteral("CmdGridLines"), 80);
    Bind::Tip(button, QStringLiteral("ViewGridTip"));
    button->setProperty("ribbonCollapsible", true);
    // The menu opens on the press itself, with no separate click action, and the style below takes
    // away the arrow that would otherwise mark a menu.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    auto* menu = new QMenu(button);
    auto* flyout = new QWidget;
    flyout->setObjectName(QStringLiteral("GridFlyout"));
    // 360 pixels of content plus the 4-pixel margins left and right, 368 in all.
    flyout->setFixedWidth(360 + 8);
    auto* column = new QVBoxLayout(flyout);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(6);
    auto* show = CheckBox(QStringLiteral("ViewShowGrid"));
    Bind::Check(show, TAREL_PROP(*view, ShowGrid));
    column->addWidget(show);
    // The four number rows sit in a widget of their own so that they can be disabled together. The
    // check box stays outside it, or switching the grid off would also disable the way to switch
    // it on again.
    auto* fields = new QWidget;
    auto* gridLayout = new QGridLayout(fields);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setHorizontalSpacing(10);
    gridLayout->setVerticalSpacing(6);
    gridLayout->setColumnStretch(0, 1);
    gridLayout->setColumnMinimumWidth(1, 130);
    using Getter = Core::Decimal (ViewModels::ViewOptionsViewModel::*)() const;
    using Setter = void (ViewModels::ViewOptionsViewModel::*)(std::optional<Core::Decimal>);
    using Changed = void (ViewModels::ViewOptionsViewModel::*)();
    // One number row: caption key, object name, smallest value and the members of the view model
    // behind it. The getter returns a plain Decimal but the setter takes an optional one, because
    // the box can be emptied.
    struct Row {
        const char* Key;
        const char* Name;
        double Minimum;
        Getter Read;
        Setter Write;
        Changed Signal;
    };
    // The two sizes start at 0.25 mm, so a grid step of zero cannot be entered here; the offsets
    // may be 0. The upper end is 100 mm for all four.
    const Row rows[] = {
        {"ViewGridSizeX", "GridSizeX", 0.25, &ViewModels::ViewOptionsViewModel::GridSizeX,
         &ViewModels::ViewOptionsViewModel::SetGridSizeX, &ViewModels::ViewOptionsViewModel::GridSizeXChanged},
        {"ViewGridSizeY", "GridSizeY", 0.25, &ViewModels::ViewOptionsViewModel::GridSizeY,
         &ViewModels::ViewOptionsViewModel::SetGridSizeY, &ViewModels::ViewOptionsViewModel::GridSizeYChanged},
        {"ViewGridOffsetX", "GridOffsetX", 0, &ViewModels::ViewOptionsViewModel::GridOffsetX,
         &ViewModels::ViewOptionsViewModel::SetGridOffsetX, &ViewModels::ViewOptionsViewModel::GridOffsetXChanged},
        {"ViewGridOffsetY", "GridOffsetY", 0, &ViewModels::ViewOptionsViewModel::GridOffsetY,
         &ViewModels::ViewOptionsViewModel::SetGridOffsetY, &ViewModels::ViewOptionsViewModel::GridOffsetYChanged},
    };
    int r = 0;
    for (const auto& row : rows) {
        auto* label = new QLabel;
        label->setStyleSheet(QStringLiteral("font-size: 12px;"));
        Bind::Text(label, QString::fromLatin1(row.Key));
        auto* box = new RibbonNumberBox(2);
        box->setObjectName(QString::fromLatin1(row.Name));
        box->setStyleSheet(QStringLiteral("font-size: 12px;"));
        box->setRange(row.Minimum, 100);
        // A value typed outside the range is held at its nearest end, not dropped.
        box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        box->setSingleStep(0.5);
        box->setSuffix(QStringLiteral(" mm"));
        box->setFixedWidth(130);
        // Copies of the member pointers for the lambdas to capture by value. The table is a local
        // array and is gone by the time a signal arrives.
        const Getter read = row.Read;
        const Setter write = row.Write;
        // Member-pointer calls through a plain pointer: GCC's UBSan misreads them on a reference member.
        ViewModels::ViewOptionsViewModel* model = view;
        // The Decimal reaches the spin box through its plain text form: a grid size of 2.5 becomes
        // the text 2.5 and then the double 2.5.
        Bind::Follow(
            box, *model, [model, box, read] { box->SetOptionalValue((model->*read)().ToPlainString().toDouble()); },
            row.Signal);
        // Writes the box's value to the view model and then shows what the model holds. An emptied
        // box is written as no value, and the read-back fills it again with the size or offset in
        // force.
        auto store = [model, box, write, read](std::optional<double> value) {
            std::optional<Core::Decimal> exact;
            // Going through text with two decimals drops the binary noise of the double: 0.1 +
            // 0.2, held as 0.30000000000000004, is written as 0.30 and parsed to that exact
            // Decimal. QString::number uses a point in any locale, unlike the text shown in the
            // box.
            if (value) exact = Core::Decimal::Parse(QString::number(*value, 'f', 2));
            (model->*write)(exact);
            box->SetOptionalValue((model->*read)().ToPlainString().toDouble());
        };
        // Both signals lead to the same function. Edited can report an emptied box as no value,
        // which valueChanged cannot, since it carries a plain double.
        connect(box, &RibbonNumberBox::Edited, box, store);
        connect(box, &QDoubleSpinBox::valueChanged, box, [store](double value) { store(value); });
        gridLayout->addWidget(label, r, 0, Qt::AlignVCenter);
        gridLayout->addWidget(box, r, 1);
        ++r;
    }
    // The sizes and offsets can be edited only while the grid is shown.
    Bind::Enabled(fields, TAREL_GET(*view, ShowGrid));
    column->addWidget(fields);
    auto* hint = new QLabel;
    hint->setWordWrap(true);
    Styles::SetStyleClasses(hint, QStringLiteral("muted"));
    hint->setStyleSheet(QStringLiteral("font-size: 11px;"));
    Bind::Text(hint, QStringLiteral("ViewGridHint"));
    column->addWidget(hint);
    // The action takes ownership of the panel given to it, and it belongs to the menu, which
    // belongs to the button, so deleting the button frees them all. The menu needs its parent from
    // the constructor because setMenu does not take ownership.
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(flyout);
    menu->addAction(action);
    button->setMenu(menu);
    return button;
}

void Ribbon::RefreshSkinNames()
{
    // The options are the direct children that BuildViewTab gave the combo box, so this works only
    // after that method has created the list.
    const auto options = skins_->findChildren<Styles::SkinOption*>(Qt::FindDirectChildrenOnly);
    for (auto* option : options) {
        // The item is found by the skin's number, as findChildren need not match the order of the
        // items. Only the text is replaced, so the selection and the swatches stay as they are.
        const int index = skins_->findData(static_cast<int>(option->Skin()));
        if (index >= 0) skins_->setItemText(index, option->Name());
    }
}

// ---- Data tab

QWidget* Ribbon::BuildDataTab()
{
    ViewModels::DataSourceViewModel& data = model_.DataSource();
    ViewModels::VariablesPanelViewModel& variables = model_.VariablesPanel();
    using Core::DataProviderKind;
    // One kind of data source: its icon, the provider passed to the command and the keys of its
    // caption and tip.
    struct Kind {
        IconKey Icon;
        DataProviderKind Provider;
        const char* Caption;
        const char* Tip;
    };
    const Kind kinds[] = {
        {IconKey::IconExcel, DataProviderKind::Excel, "DataKindExcel", "DataTipExcel"},
        {IconKey::IconTextFile, DataProviderKind::Csv, "DataKindCsv", "DataTipCsv"},
        {IconKey::IconSqlite, DataProviderKind::Sqlite, "DataKindSqlite", "DataTipSqlite"},
        {IconKey::IconAccess, DataProviderKind::Access, "DataKindAccess", "DataTipAccess"},
        {IconKey::IconSqlServer, DataProviderKind::SqlServer, "DataKindSqlServer", "DataTipSqlServer"},
        {IconKey::IconMySql, DataProviderKind::MySql, "DataKindMySql", "DataTipMySql"},
        {IconKey::IconAs400, DataProviderKind::Db2i, "DataKindDb2i", "DataTipDb2i"},
        {IconKey::IconOdbc, DataProviderKind::Odbc, "DataKindOdbc", "DataTipOdbc"},
    };
    QList<QWidget*> sourceButtons;
    for (const auto& kind : kinds) {
        auto* button = BigButton(kind.Icon, QString::fromLatin1(kind.Caption), 80);
        // In a narrow window the kinds show their icons, named by their tips.
        button->setProperty("ribbonCollapsible", true);
        // All kinds share NewDataSourceCommand and are told apart by the provider in the
        // parameter, so the Excel button runs it with DataProviderKind::Excel.
        Bind::Command(button, data.NewDataSourceCommand(), QVariant::fromValue(kind.Provider));
        Bind::Tip(button, QString::fromLatin1(kind.Tip));
        // Access is offered only where it is available, which is asked once, while the tab is
        // built. The button is deleted before it joins the list, so the row never lays it out, and
        // its connections go with it; the row then has seven buttons instead of eight.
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
    // This tip is not a fixed text key but a text of the view model, so it is set again whenever
    // that text changes. Capturing the reference data by reference reaches the view model itself,
    // which therefore has to outlive the button, not just this call.
    Bind::Follow(
        refresh, data, [&data, refresh] { refresh->setToolTip(data.DataCopyTip()); },
        &ViewModels::DataSourceViewModel::DataCopyTipChanged);
    auto* remove = BigButton(data.RemoveDataSourceCommand(), 80);
    Bind::Tip(remove, QStringLiteral("DataTipRemove"));
    auto* admin =
        Group(QStringLiteral("GroupDataAdmin"), Box(Stack::Horizontal, 2, {view, edit, refresh, remove}, Qt::AlignTop));

    auto* rfid = BigButton(variables.EditRfidCommand());
    Bind::TipWhenDisabled(rfid);
    // The tip follows the variables panel in the same way as that of the refresh button follows
    // the data source.
    Bind::Follow(
        rfid, variables, [&variables, rfid] { rfid->setToolTip(variables.RfidButtonTip()); },
        &ViewModels::VariablesPanelViewModel::RfidButtonTipChanged);
    auto* rfidGroup = Group(QStringLiteral("GroupRfid"), rfid);

    return TabPage({sources, admin, rfidGroup});
}

// ---- Help tab

QWidget* Ribbon::BuildHelpTab()
{
    auto* about = BigButton(model_.OpenAboutCommand());
    auto* manual = BigButton(model_.OpenManualCommand());
    Bind::Tip(manual, QStringLiteral("CmdManualTip"));
    // The only group of the tab is also its last, so it is built without a separator.
    return TabPage({Group(QStringLiteral("GroupInfo"), Box(Stack::Horizontal, 2, {about, manual}), false)});
}

}  // namespace TarelBarcode::UI::Views
