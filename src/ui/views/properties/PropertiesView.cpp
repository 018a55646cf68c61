#include "ui/views/properties/PropertiesView.h"

#include "ui/styles/Skins.h"
#include "ui/views/common/EditorInput.h"
#include "ui/views/properties/ObjectKindGroups.h"
#include "ui/views/properties/PropertiesViewParts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTimer>

namespace TarelBarcode::UI::Views {

using namespace PropertiesParts;
using ViewModels::PropertiesViewModel;
using VM = PropertiesViewModel;

// ---- The view

PropertiesView::PropertiesView(PropertiesViewModel& model, QWidget* parent) : QWidget(parent), vm_(model)
{
    setObjectName(QStringLiteral("PropertiesPanel"));
    BuildStyles();

    auto* root = new QStackedLayout(this);
    root->setStackingMode(QStackedLayout::StackAll);

    auto* empty = Form::Wrapping(QStringLiteral("muted"), QStringLiteral("PropertiesEmpty"), {}, Qt::AutoText);
    empty->setContentsMargins(12, 12, 12, 12);
    empty->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Bind::Visible(empty, TAREL_GET(vm_, IsEmpty));

    auto* many = Form::Wrapping(QStringLiteral("muted"), {}, {}, Qt::AutoText);
    many->setContentsMargins(12, 12, 12, 12);
    many->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Bind::Label(many, TAREL_GET(vm_, ManyText));
    Bind::Visible(many, TAREL_GET(vm_, IsMany));

    QWidget* list = BuildObjectList();
    Bind::Visible(list, TAREL_GET(vm_, IsNotText));
    QWidget* tabs = BuildTextTabs();
    Bind::Visible(tabs, TAREL_GET(vm_, IsText));

    for (QWidget* child : std::initializer_list<QWidget*>{empty, many, list, tabs}) root->addWidget(child);
    BuildSymbologyPicker();
    BuildDataPicker();
    BuildSpecialCharMenu();
    EditorInput::Tame(this);
}

void PropertiesView::BuildStyles()
{
    // A picker's chevron lies on a button's face, lighter than the panel in a dark skin: it takes the ink.
    Bind::LocalStyle(this, QStringLiteral(R"(
QLabel[class~="section"] { font-size: 11px; font-weight: 600; color: @TarelMutedBrush; margin: 10px 0px 2px 0px; }
QLabel[class~="label"] { font-size: 12px; }
QLabel[class~="muted"] { color: @TarelMutedBrush; }
QLabel[class~="hint"] { font-size: 11px; color: @TarelMutedBrush; margin: 2px 0px 2px 0px; }
QLabel[class~="problem"] { font-size: 11px; color: @TarelErrorInk; margin: 2px 0px 2px 0px; }
QLabel[class~="sample"] { font-size: 12px; color: @TarelGoldInk; margin: 2px 0px 2px 0px; }
QLabel[class~="sampleBig"] { font-size: 13px; color: @TarelGoldInk; }
QLabel[class~="pickerChevron"] { color: @TarelInkBrush; margin-left: 6px; }
QAbstractSpinBox, QLineEdit, QComboBox, QPlainTextEdit { font-size: 12px; min-height: 26px; }
QCheckBox, QRadioButton { font-size: 12px; }
QTabWidget[class~="props"] > QTabBar::tab { font-size: 12.5px; min-height: 30px; padding: 4px 10px 4px 10px; }
QListWidget[class~="pick"] { border: 1px solid @TarelLineBrush; }
QListWidget[class~="pick"]::item { padding: 3px 8px 3px 8px; }
QPushButton[class~="picker"] { font-size: 12px; min-height: 26px; text-align: left; }
QFrame#PreviewFrame { background: #FFFFFF; border: 1px solid @TarelLineBrush; }
QFrame#AnchorFrame { border: 1px solid @TarelMutedBrush; }
QRadioButton[class~="anchor"] { padding: 0px; }
QPushButton#SpecialCharButton { font-size: 10px; padding: 0px 5px 0px 5px; }
)"));
}

// ---- Object list: General and Position and size

QWidget* PropertiesView::BuildObjectList()
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ObjectList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QVBoxLayout* stack = nullptr;
    QWidget* content = Stack(stack);
    Margins(content, 12, 2, 12, 12);
    BuildGeneral(stack);
    BuildPosition(stack);
    BuildBarcode(stack);
    PropertiesParts::AddImageGroup(vm_, stack);
    PropertiesParts::AddShapeGroup(vm_, stack);
    PropertiesParts::AddLineGroup(vm_, stack);
    stack->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

void PropertiesView::BuildGeneral(QVBoxLayout* list)
{
    list->addWidget(Section("PropSectionGeneral"));
    auto* type = Caption();
    type->setObjectName(QStringLiteral("TypeName"));
    Styles::AddStyleClass(type, QStringLiteral("strong"));
    Bind::Label(type, TAREL_GET(vm_, TypeName));
    list->addWidget(Row(Caption("PropType"), type));

    nameBox_ = new QLineEdit;
    nameBox_->setObjectName(QStringLiteral("NameBox"));
    Bind::Text(nameBox_, TAREL_PROP(vm_, Name));
    // A locked object's name is shown, not typed over.
    Bind::Follow(
        nameBox_, vm_, [box = nameBox_, this] { box->setReadOnly(!vm_.IsEditable()); }, &VM::IsEditableChanged);
    list->addWidget(Row(Caption("PropName"), nameBox_));

    auto* flags = new QWidget;
    QHBoxLayout* row = Form::Across(flags, 14, {0, 4, 0, 0});
    auto* locked = CheckBox("PropLocked");
    locked->setObjectName(QStringLiteral("LockedBox"));
    Bind::Check(locked, TAREL_PROP(vm_, Locked));
    auto* notPrintable = CheckBox("PropNotPrintable");
    notPrintable->setObjectName(QStringLiteral("NotPrintableBox"));
    Bind::Check(notPrintable, TAREL_PROP(vm_, NotPrintable));
    Bind::Enabled(notPrintable, TAREL_GET(vm_, IsEditable));
    row->addWidget(locked);
    row->addWidget(notPrintable);
    row->addStretch(1);
    list->addWidget(flags);
}

void PropertiesView::BuildPosition(QVBoxLayout* list)
{
    list->addWidget(Section("PropSectionPosition"));
    QVBoxLayout* stack = nullptr;
    QWidget* group = Stack(stack);
    group->setObjectName(QStringLiteral("PositionGroup"));
    Bind::Enabled(group, TAREL_GET(vm_, IsEditable));

    auto lengthRow = [&](const auto& caption, const auto& value, const char* minimum, const char* maximum,
                         const char* name) {
        auto* label = Bind::Label(Caption(), caption);
        auto* box = Bind::Number(LengthBox(vm_, minimum, maximum), value);
        box->setObjectName(QLatin1String(name));
        QWidget* row = Row(label, box);
        stack->addWidget(row);
        return std::pair{row, label};
    };
    lengthRow(TAREL_GET(vm_, LabelX), TAREL_PROP(vm_, X), "-1000", "10000", "XBox");
    lengthRow(TAREL_GET(vm_, LabelY), TAREL_PROP(vm_, Y), "-1000", "10000", "YBox");
    // The caption reads Length for a line.
    const auto widthCaption = Bind::Of(
        vm_, [](const VM& v) { return v.IsLine() ? v.LabelLength() : v.LabelWidth(); }, &VM::LabelWidthChanged);
    auto [widthRow, widthLabel] = lengthRow(widthCaption, TAREL_PROP(vm_, Width), "0.01", "10000", "WidthBox");
    Bind::Follow(
        widthLabel, vm_, [label = widthLabel, widthCaption] { label->setText(widthCaption.Value()); },
        &VM::IsLineChanged);
    Bind::Visible(widthRow, TAREL_GET(vm_, HasSize));
    auto [heightRow, heightLabel] =
        lengthRow(TAREL_GET(vm_, LabelHeight), TAREL_PROP(vm_, Height), "0.01", "10000", "HeightBox");
    Bind::Visible(heightRow, TAREL_GET(vm_, HasHeight));

    auto* angle = Box("0", "360", "90", "0");
    angle->setObjectName(QStringLiteral("AngleBox"));
    Bind::Follow(
        angle, vm_, [angle, this] { angle->SetStep(vm_.AngleIncrement()); }, &VM::AngleIncrementChanged);
    Bind::Number(angle, TAREL_PROP(vm_, LineAngle));
    QWidget* angleRow = Row(Caption("PropLineAngle"), angle);
    Bind::Visible(angleRow, TAREL_GET(vm_, CanRotate));
    stack->addWidget(angleRow);
    list->addWidget(group);
}

// ---- Focus and special characters

void PropertiesView::FocusFirstField()
{
    if (Core::ObjectAs<Core::TextObject>(vm_.SelectedObject())) {
        // The tab shown stays. A value box that is not showing (another tab, or a text bound to a
        // variable) is left alone: it would take the typed keys unseen.
        if (!textValueBox_->isVisible()) return;
        textValueBox_->setFocus(Qt::OtherFocusReason);
        textValueBox_->selectAll();
        return;
    }
    if (!nameBox_->isVisible()) return;
    nameBox_->setFocus(Qt::OtherFocusReason);
    nameBox_->selectAll();
}

void PropertiesView::InsertSpecialCharacter(const ViewModels::SpecialCharacter& character)
{
    const QString text = textValueBox_->toPlainText();
    QTextCursor cursor = textValueBox_->textCursor();
    const int length = static_cast<int>(text.size());
    const int start = std::clamp(std::min(cursor.selectionStart(), cursor.selectionEnd()), 0, length);
    const int end = std::clamp(std::max(cursor.selectionStart(), cursor.selectionEnd()), start, length);
    const QString token = character.Token();
    textValueBox_->setPlainText(text.left(start) + token + text.mid(end));
    cursor = textValueBox_->textCursor();
    cursor.setPosition(start + static_cast<int>(token.size()));
    textValueBox_->setTextCursor(cursor);
    QTimer::singleShot(0, textValueBox_, [box = textValueBox_] { box->setFocus(Qt::OtherFocusReason); });
}

}  // namespace TarelBarcode::UI::Views
