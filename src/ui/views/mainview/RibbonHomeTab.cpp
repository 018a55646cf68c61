// The ribbon's Home tab: clipboard, editing, the font of the selected text, alignment, objects.
#include "core/editing/LabelEditing.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/mainview/DocumentController.h"
#include "ui/viewmodels/mainview/EditingViewModel.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/properties/FontProperties.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"
#include "ui/views/mainview/RibbonParts.h"
#include "ui/views/mainview/RibbonTabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>

namespace TarelBarcode::UI::Views::RibbonTabs {

using Assets::IconKey;
using ViewModels::IFontProperties;
using namespace RibbonParts;

namespace {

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

QWidget* FontGroup(IFontProperties* font)
{
    auto* choice = new QComboBox;
    choice->setObjectName(QStringLiteral("FontChoice"));
    choice->setFixedWidth(190);
    Styles::SetStyleClasses(choice, QStringLiteral("fine"));
    choice->setMaxVisibleItems(18);  // about 420 pixels of list
    Bind::Tip(choice, QStringLiteral("PropFont"));
    // A typed "1" is held at 2 when the entry ends.
    Controls::OptionalDecimalBox* size = Form::DecimalBox(Core::Decimal(2), Core::Decimal(400), QStringLiteral("0.#"));
    size->setObjectName(QStringLiteral("FontSize"));
    size->setFixedWidth(64);
    Styles::SetStyleClasses(size, QStringLiteral("fine"));
    size->SetShowButtons(false);
    size->setKeyboardTracking(false);
    size->setToolTip(QStringLiteral("pt"));
    auto* bold = Toggle(QStringLiteral("Bold"), QStringLiteral("FontBoldLetter"));
    Styles::AddStyleClass(bold, QStringLiteral("boldLetter"));
    auto* italic = Toggle(QStringLiteral("Italic"), QStringLiteral("FontItalicLetter"));
    Styles::AddStyleClass(italic, QStringLiteral("italicLetter"));
    auto* underline = Toggle(QStringLiteral("Underline"), QStringLiteral("FontUnderlineLetter"));
    Styles::AddStyleClass(underline, QStringLiteral("underlineLetter"));
    auto* printerOnly = CheckBox(QStringLiteral("PrinterFontsOnly"));
    Styles::SetStyleClasses(printerOnly, QStringLiteral("fine aside"));

    auto* content = Box(
        Stack::Vertical, 6,
        {Box(Stack::Horizontal, 4, {choice, size}), Box(Stack::Horizontal, 2, {bold, italic, underline, printerOnly})});
    auto* group = Group(QStringLiteral("GroupFont"), content);

    auto show = [=] {
        const bool text = font && font->IsText();
        const bool system = font && font->IsSystemFontText();
        choice->setEnabled(text);
        size->setEnabled(text);
        printerOnly->setEnabled(text);
        for (QToolButton* b : {bold, italic, underline}) b->setEnabled(system);
        if (!font) {
            size->SetValue(std::nullopt);
            return;
        }
        {
            const QSignalBlocker block(choice);
            const QStringList& choices = font->FontChoices();
            bool same = choice->count() == choices.size();
            for (int i = 0; same && i < choices.size(); ++i) same = choice->itemText(i) == choices[i];
            if (!same) {
                choice->clear();
                choice->addItems(choices);
            }
            choice->setCurrentIndex(font->FontChoice() ? choices.indexOf(*font->FontChoice()) : -1);
        }
        // Without a text selected the box is empty: the size of a text selected before is no one's.
        size->SetValue(text ? font->FontSize() : std::nullopt);
        const std::pair<QToolButton*, bool> states[] = {
            {bold, font->Bold()}, {italic, font->Italic()}, {underline, font->Underline()}};
        for (const auto& [button, on] : states) {
            const QSignalBlocker block(button);
            button->setChecked(on);
        }
        const QSignalBlocker block(printerOnly);
        printerOnly->setChecked(font->PrinterFontsOnly());
    };
    show();
    if (!font) return group;
    font->OnFontChanged(group, show);
    QObject::connect(choice, &QComboBox::activated, group,
                     [font, choice](int index) { font->SetFontChoice(choice->itemText(index)); });
    QObject::connect(size, &Controls::OptionalDecimalBox::ValueEdited, group,
                     [font](const Controls::OptionalDecimalBox::Value& points) { font->SetFontSize(points); });
    QObject::connect(bold, &QToolButton::toggled, group, [font](bool on) { font->SetBold(on); });
    QObject::connect(italic, &QToolButton::toggled, group, [font](bool on) { font->SetItalic(on); });
    QObject::connect(underline, &QToolButton::toggled, group, [font](bool on) { font->SetUnderline(on); });
    QObject::connect(printerOnly, &QCheckBox::toggled, group, [font](bool on) { font->SetPrinterFontsOnly(on); });
    return group;
}

}  // namespace

// ---- Home tab

QWidget* Home(ViewModels::MainViewModel& model, IFontProperties* font)
{
    auto* paste = BigButton(model.Editing().PasteCommand());
    auto* cut = SmallButton(model.Editing().CutCommand());
    auto* copy = SmallButton(model.Editing().CopyCommand());
    auto* copyFormat = SmallButton(IconKey::IconBrush, QStringLiteral("CmdCopyFormat"));
    copyFormat->setEnabled(false);
    Bind::Tip(copyFormat, QStringLiteral("ComingLater"));
    auto* clipboard =
        Group(QStringLiteral("GroupClipboard"),
              Box(Stack::Horizontal, 2, {paste, Box(Stack::Vertical, 0, {cut, copy, copyFormat})}, Qt::AlignTop));

    auto* undo = SmallButton(model.Controller().UndoCommand());
    auto* redo = SmallButton(model.Controller().RedoCommand());
    auto* remove = SmallButton(model.Editing().DeleteCommand());
    auto* duplicate = SmallButton(model.Editing().DuplicateCommand());
    auto* edit = Group(QStringLiteral("GroupEdit"),
                       Box(Stack::Horizontal, 4,
                           {Box(Stack::Vertical, 0, {undo, redo}), Box(Stack::Vertical, 0, {remove, duplicate})}));

    auto* print = BigButton(model.Printing().PrintCommand());
    auto* properties = BigButton(model.LabelPropertiesCommand(), 90);
    auto* action = Group(QStringLiteral("GroupAction"), Box(Stack::Horizontal, 2, {print, properties}, Qt::AlignTop));

    using Core::AlignMode;
    struct AlignEntry {
        IconKey Icon;
        const char* Tip;
        std::optional<AlignMode> Mode;  // none: a distribute command
        ViewModels::Command* Command;
    };
    const AlignEntry rows[2][4] = {
        {{IconKey::IconAlignLeft, "CmdAlignLeft", AlignMode::Left, model.Editing().AlignCommand()},
         {IconKey::IconAlignCenter, "CmdAlignCenter", AlignMode::Center, model.Editing().AlignCommand()},
         {IconKey::IconAlignRight, "CmdAlignRight", AlignMode::Right, model.Editing().AlignCommand()},
         {IconKey::IconDistributeH, "CmdDistributeH", std::nullopt, model.Editing().DistributeHorizontallyCommand()}},
        {{IconKey::IconAlignTop, "CmdAlignTop", AlignMode::Top, model.Editing().AlignCommand()},
         {IconKey::IconAlignMiddle, "CmdAlignMiddle", AlignMode::Middle, model.Editing().AlignCommand()},
         {IconKey::IconAlignBottom, "CmdAlignBottom", AlignMode::Bottom, model.Editing().AlignCommand()},
         {IconKey::IconDistributeV, "CmdDistributeV", std::nullopt, model.Editing().DistributeVerticallyCommand()}},
    };
    QList<QWidget*> alignRows;
    for (const auto& row : rows) {
        QList<QWidget*> buttons;
        for (const auto& entry : row) {
            auto* button = IconButton(entry.Icon, QString::fromLatin1(entry.Tip));
            Bind::Command(button, entry.Command, entry.Mode ? QVariant::fromValue(*entry.Mode) : QVariant());
            buttons << button;
        }
        alignRows << Box(Stack::Horizontal, 2, buttons);
    }
    auto* align = Group(QStringLiteral("GroupAlign"), Box(Stack::Vertical, 2, alignRows));

    auto* group = SmallButton(model.Editing().GroupCommand());
    auto* ungroup = SmallButton(model.Editing().UngroupCommand());
    auto* front = SmallButton(model.Editing().BringToFrontCommand());
    auto* back = SmallButton(model.Editing().SendToBackCommand());
    auto* objects = Group(
        QStringLiteral("GroupObjects"),
        Box(Stack::Horizontal, 4, {Box(Stack::Vertical, 0, {group, ungroup}), Box(Stack::Vertical, 0, {front, back})}),
        false);

    return TabPage({clipboard, edit, FontGroup(font), action, align, objects});
}

}  // namespace TarelBarcode::UI::Views::RibbonTabs
