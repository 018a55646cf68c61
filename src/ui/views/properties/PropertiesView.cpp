#include "ui/views/properties/PropertiesView.h"

#include "ui/styles/Skins.h"
#include "ui/views/common/EditorInput.h"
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

// ---- Picker popup

PickerPopup::PickerPopup(QWidget* owner) : QFrame(owner, Qt::Popup), owner_(owner)
{
    setObjectName(QStringLiteral("PickerPopup"));
    setFrameShape(QFrame::StyledPanel);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(6, 6, 6, 6);
    stack->setSpacing(6);
    search_ = new QLineEdit;
    list_ = new QListWidget;
    list_->setMaximumHeight(380);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    stack->addWidget(search_);
    stack->addWidget(list_);
    setFixedWidth(290);
    search_->installEventFilter(this);
    list_->installEventFilter(this);
}

void PickerPopup::Open()
{
    const QPoint below = owner_->mapToGlobal(QPoint(0, owner_->height()));
    move(below);
    show();
    emit Opened();
    // Once the popup has taken its place on screen.
    QTimer::singleShot(0, search_, [this] { search_->setFocus(Qt::PopupFocusReason); });
}

int PickerPopup::HighlightedRow() const
{
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->row(selected.first());
}

void PickerPopup::MoveHighlight(int direction)
{
    const int count = list_->count();
    int row = HighlightedRow();
    if (row < 0) row = direction > 0 ? -1 : count;
    // Caption rows are passed over: they can't be picked.
    for (row += direction; row >= 0 && row < count; row += direction) {
        QListWidgetItem* item = list_->item(row);
        if (item->data(Qt::UserRole).toBool()) continue;
        list_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        list_->scrollToItem(item);
        return;
    }
}

bool PickerPopup::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == search_ || watched == list_) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit EnterPressed();
            return true;
        }
        // The typing stays in the search box while the arrows move through the list.
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            MoveHighlight(key == Qt::Key_Down ? 1 : -1);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// ---- The view

PropertiesView::PropertiesView(PropertiesViewModel& model, QWidget* parent) : QWidget(parent), vm_(model)
{
    setObjectName(QStringLiteral("PropertiesPanel"));
    BuildStyles();
    connect(&Styles::Skins::Notifier(), &Styles::Skins::Changed, this, [this] { BuildStyles(); });

    auto* root = new QStackedLayout(this);
    root->setStackingMode(QStackedLayout::StackAll);

    auto* empty = Note("muted", "PropertiesEmpty");
    empty->setContentsMargins(12, 12, 12, 12);
    empty->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Visible(empty, vm_, "IsEmpty", [](const VM& v) { return v.IsEmpty(); });

    auto* many = Note("muted");
    many->setContentsMargins(12, 12, 12, 12);
    many->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Text(many, vm_, "ManyText", [](const VM& v) { return v.ManyText(); });
    Visible(many, vm_, "IsMany", [](const VM& v) { return v.IsMany(); });

    QWidget* list = BuildObjectList();
    Visible(list, vm_, "IsNotText", [](const VM& v) { return v.IsNotText(); });
    QWidget* tabs = BuildTextTabs();
    Visible(tabs, vm_, "IsText", [](const VM& v) { return v.IsText(); });

    for (QWidget* child : std::initializer_list<QWidget*>{empty, many, list, tabs}) root->addWidget(child);
    BuildSymbologyPicker();
    BuildDataPicker();
    BuildSpecialCharMenu();
    EditorInput::Tame(this);
}

void PropertiesView::BuildStyles()
{
    auto colour = [](const char* key) { return Styles::Skins::Resource(QLatin1String(key)).name(); };
    const QString muted = colour("TarelMutedBrush");
    const QString gold = colour("TarelGoldBrush");
    const QString line = colour("TarelLineBrush");
    setStyleSheet(QStringLiteral(R"(
QLabel[cls="section"] { font-size: 11px; font-weight: 600; color: %1; margin: 10px 0px 2px 0px; }
QLabel[cls="label"] { font-size: 12px; }
QLabel[cls="muted"] { color: %1; }
QLabel[cls="hint"] { font-size: 11px; color: %1; margin: 2px 0px 2px 0px; }
QLabel[cls="problem"] { font-size: 11px; color: #C62828; margin: 2px 0px 2px 0px; }
QLabel[cls="sample"] { font-size: 12px; color: %2; margin: 2px 0px 2px 0px; }
QLabel[cls="sampleBig"] { font-size: 13px; color: %2; }
QLabel[cls="chevron"] { color: %1; margin-left: 6px; }
QAbstractSpinBox, QLineEdit, QComboBox, QPlainTextEdit { font-size: 12px; min-height: 26px; }
QCheckBox, QRadioButton { font-size: 12px; }
QTabWidget[cls="props"] > QTabBar::tab { font-size: 12.5px; min-height: 30px; padding: 4px 10px 4px 10px; }
QListWidget[cls="pick"] { border: 1px solid %3; }
QListWidget[cls="pick"]::item { padding: 3px 8px 3px 8px; }
QPushButton[cls="picker"] { font-size: 12px; min-height: 26px; text-align: left; }
QFrame#PreviewFrame { background: #FFFFFF; border: 1px solid %3; }
QFrame#AnchorFrame { border: 1px solid %1; }
QRadioButton[cls="anchor"] { padding: 0px; }
)")
                      .arg(muted, gold, line));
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
    BuildImage(stack);
    BuildShape(stack);
    BuildLine(stack);
    stack->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

void PropertiesView::BuildGeneral(QVBoxLayout* list)
{
    list->addWidget(Section("PropSectionGeneral"));
    auto* type = Caption();
    type->setObjectName(QStringLiteral("TypeName"));
    type->setStyleSheet(QStringLiteral("font-weight: 600;"));
    Text(type, vm_, "TypeName", [](const VM& v) { return v.TypeName(); });
    list->addWidget(Row(Caption("PropType"), type));

    nameBox_ = new QLineEdit;
    nameBox_->setObjectName(QStringLiteral("NameBox"));
    Line(
        nameBox_, vm_, "Name", [](const VM& v) { return v.Name(); },
        [](VM& v, const QString& text) { v.SetName(text); });
    // A locked object's name is shown, not typed over.
    Follow(vm_, "IsEditable", nameBox_, [box = nameBox_, this] { box->setReadOnly(!vm_.IsEditable()); });
    list->addWidget(Row(Caption("PropName"), nameBox_));

    auto* flags = new QWidget;
    auto* row = new QHBoxLayout(flags);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(14);
    auto* locked = CheckBox("PropLocked");
    locked->setObjectName(QStringLiteral("LockedBox"));
    Check(
        locked, vm_, "Locked", [](const VM& v) { return v.Locked(); }, [](VM& v, bool on) { v.SetLocked(on); });
    auto* notPrintable = CheckBox("PropNotPrintable");
    notPrintable->setObjectName(QStringLiteral("NotPrintableBox"));
    Check(
        notPrintable, vm_, "NotPrintable", [](const VM& v) { return v.NotPrintable(); },
        [](VM& v, bool on) { v.SetNotPrintable(on); });
    Enabled(notPrintable, vm_, "IsEditable", [](const VM& v) { return v.IsEditable(); });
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
    Enabled(group, vm_, "IsEditable", [](const VM& v) { return v.IsEditable(); });

    auto lengthRow = [&](const char* captionProperty, auto caption, const char* property, auto read, auto write,
                         const char* minimum, const char* maximum, const char* name) {
        auto* label = Caption();
        Text(label, vm_, captionProperty, caption);
        auto* box = LengthBox(vm_, minimum, maximum);
        box->setObjectName(QLatin1String(name));
        Number(box, vm_, property, read, write);
        QWidget* row = Row(label, box);
        stack->addWidget(row);
        return std::pair{row, label};
    };
    lengthRow(
        "LabelX", [](const VM& v) { return v.LabelX(); }, "X", [](const VM& v) { return v.X(); },
        [](VM& v, const auto& x) { v.SetX(x); }, "-1000", "10000", "XBox");
    lengthRow(
        "LabelY", [](const VM& v) { return v.LabelY(); }, "Y", [](const VM& v) { return v.Y(); },
        [](VM& v, const auto& y) { v.SetY(y); }, "-1000", "10000", "YBox");
    auto [widthRow, widthLabel] = lengthRow(
        "LabelWidth", [](const VM& v) { return v.IsLine() ? v.LabelLength() : v.LabelWidth(); }, "Width",
        [](const VM& v) { return v.Width(); }, [](VM& v, const auto& w) { v.SetWidth(w); }, "0.01", "10000",
        "WidthBox");
    // The caption reads Length for a line.
    Follow(vm_, "IsLine", widthLabel,
           [label = widthLabel, this] { label->setText(vm_.IsLine() ? vm_.LabelLength() : vm_.LabelWidth()); });
    Visible(widthRow, vm_, "HasSize", [](const VM& v) { return v.HasSize(); });
    auto [heightRow, heightLabel] = lengthRow(
        "LabelHeight", [](const VM& v) { return v.LabelHeight(); }, "Height", [](const VM& v) { return v.Height(); },
        [](VM& v, const auto& h) { v.SetHeight(h); }, "0.01", "10000", "HeightBox");
    Visible(heightRow, vm_, "HasHeight", [](const VM& v) { return v.HasHeight(); });

    auto* angle = Box("0", "360", "90", "0");
    angle->setObjectName(QStringLiteral("AngleBox"));
    Follow(vm_, "AngleIncrement", angle, [angle, this] { angle->SetStep(vm_.AngleIncrement()); });
    Number(
        angle, vm_, "LineAngle", [](const VM& v) { return v.LineAngle(); },
        [](VM& v, const auto& a) { v.SetLineAngle(a); });
    QWidget* angleRow = Row(Caption("PropLineAngle"), angle);
    Visible(angleRow, vm_, "CanRotate", [](const VM& v) { return v.CanRotate(); });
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
