#pragma once

#include "core/values/Decimal.h"
#include "ui/assets/IconKeys.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/views/common/ViewBindings.h"

#include <QMargins>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <type_traits>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace TarelBarcode::UI::Controls {
class OptionalDecimalBox;
}

// The one kit the screens are built from: texts with style classes (the "class" property of
// Styles::SetStyleClasses), captions, hints and sections, form rows with a fixed caption column,
// stacks, command buttons and the optional-number box. The widgets come in bound with Bind::.
namespace TarelBarcode::UI::Views::Form {

inline constexpr int LabelColumn = 150;

// A text with the style classes given; plain unless told, so data never reads as markup.
QLabel* Text(const QString& classes = {}, Qt::TextFormat format = Qt::PlainText);
QLabel* KeyText(const QString& key, const QString& classes = {});

// A caption, section or hint by its style class ("label", "section", "hint"): no indent, as a
// sheet's margin counts as a frame and would push the text past the captions; a hint wraps.
QLabel* Label(const QString& cls);
QLabel* KeyLabel(const QString& key, const QString& cls);
// A field caption, the key's text unless the key is empty; a group title.
QLabel* Caption(const QString& key = {});
QLabel* Section(const QString& key);

// A text that breaks into lines (a hint, a note, a paragraph), without indent: the key's text
// unless the key is empty, with the space around it given.
QLabel* Wrapping(const QString& classes, const QString& key = {}, QMargins margins = {},
                 Qt::TextFormat format = Qt::PlainText);
QLabel* Hint(const QString& key, QMargins margins = {}, const QString& cls = QStringLiteral("hint"));

// The icon drawn at the size, in a label of that size.
QLabel* IconImage(Assets::IconKey icon, int size);

// A button with the key's text and the icon; with a command, it follows it.
QPushButton* CommandButton(ViewModels::Command* command, const QString& key, Assets::IconKey icon,
                           QVariant parameter = {});

// The button or check box with the key's text, as given.
template <class B>
B* Captioned(B* button, const QString& key)
{
    Bind::Text(button, key);
    return button;
}

QCheckBox* CheckBox(const QString& key);
// A check box whose caption breaks into lines to fit the width it is given, so a long caption
// never widens its column.
QCheckBox* WrappingCheckBox(const QString& key);

// The property as one radio button of a group edits it: only the button turned on speaks.
template <class P>
auto WhenOn(const P& property)
{
    return Bind::Of(
        *property.Source, property.Get,
        [set = property.Set](auto& model, bool on) {
            if (on) std::invoke(set, model, true);
        },
        property.Signal);
}

// The list with the items, as given.
QComboBox* Items(QComboBox* list, const QStringList& items);
// Refills the items only when they differ, so a refresh keeps what the user has; then selects the
// index (row), or for an editable list shows the text.
void SetItems(QComboBox* box, const QStringList& items, int index);
void SetItems(QComboBox* box, const QStringList& items, const QString& text);
void SetItems(QListWidget* list, const QStringList& items, int row);

// How a form row sits: the caption column's width, the space above and below, the gap between
// caption and editor, and whether the editor takes the rest of the row or only the width it asks
// for, at the left.
struct RowShape {
    int CaptionWidth = LabelColumn;
    int Margin = 3;
    int Gap = 0;
    bool Fill = true;
};
// A form row: the caption in its column (a text caption wraps; no caption leaves the column empty),
// the editor stretching, the trailing widget 8 apart.
QWidget* Row(const QString& labelKey, QWidget* editor, QWidget* trailing = nullptr, RowShape shape = {});
QWidget* Row(QWidget* caption, QWidget* editor, QWidget* trailing = nullptr, RowShape shape = {});
// What a field row adds to its caption and editor: the name tests find the editor by, its tip by
// key, a widget after it (a button, a unit) and the row's shape.
struct FieldParts {
    QString Name = {};
    QString Tip = {};
    QWidget* Trailing = nullptr;
    RowShape Shape = {};
};
// A field row over an editor bound already (a list with items of its own, a picker): the caption
// by its key (none leaves the caption column empty), the editor named and tipped as the parts say.
QWidget* FieldRow(const QString& captionKey, QWidget* editor, const FieldParts& parts = {});
// A field in one line: the caption by its key and the editor bound both ways to the property by
// the binding of its kind (a button's state, a list's position, a text, a number).
template <class Editor, class P>
QWidget* Field(const QString& captionKey, Editor* editor, const P& property, const FieldParts& parts = {})
{
    if constexpr (std::is_base_of_v<QAbstractButton, Editor>)
        Bind::Check(editor, property);
    else if constexpr (std::is_base_of_v<QComboBox, Editor>)
        Bind::Choice(editor, property);
    else if constexpr (std::is_base_of_v<QLineEdit, Editor> || std::is_base_of_v<QPlainTextEdit, Editor>)
        Bind::Text(editor, property);
    else
        Bind::Number(editor, property);
    return FieldRow(captionKey, editor, parts);
}
// A column or a row without margins of its own; layout is set to its layout.
QWidget* Stack(QVBoxLayout*& layout, int spacing = 0);
QWidget* Stack(QHBoxLayout*& layout, int spacing = 0);
// A column under a section title by its key, or under the title given; layout is set to its layout.
QWidget* Titled(QVBoxLayout*& layout, const QString& sectionKey, int spacing = 0);
QWidget* Titled(QVBoxLayout*& layout, QLabel* title, int spacing = 0);
// The column or the row of the owner, with the spacing and margins given.
QVBoxLayout* Column(QWidget* owner, int spacing = 0, QMargins margins = {});
QHBoxLayout* Across(QWidget* owner, int spacing = 0, QMargins margins = {});

// How a grid sits: its margins and the gaps between rows and columns (below 0, the style's).
struct GridShape {
    QMargins Margins = QMargins();
    int RowGap = -1;
    int ColumnGap = -1;
};
// A grid whose columns are the widths given, 0 for one that shares the rest and below 0 for one
// left as it comes; on the owner, or bare for a parent layout without one.
QGridLayout* Grid(QWidget* owner, std::initializer_list<int> columns, GridShape shape = {});
// The widget moved right so that it lines up with the editors of the rows.
QWidget* Indented(QWidget* widget, int indent = LabelColumn);

// The error class on a status text while the flag holds.
void MarkError(QLabel* label, bool isError);
template <class P>
QLabel* FollowError(QLabel* label, const P& isError)
{
    Bind::Follow(label, isError, [label, isError] { MarkError(label, isError.Value()); });
    return label;
}

// A decimal field whose bounds are fixed and whose text drops trailing zeros; the step and decimals
// as given.
QDoubleSpinBox* NumberField(double minimum, double maximum, double step = 1, int decimals = 0);
// A decimal box whose emptied text holds no value, for Bind::Number.
Controls::OptionalDecimalBox* DecimalBox(const Core::Decimal& minimum, const Core::Decimal& maximum,
                                         const QString& format, const Core::Decimal& step = Core::Decimal(1));
// The same box for whole numbers, with spin buttons unless told.
Controls::OptionalDecimalBox* WholeBox(int64_t minimum, int64_t maximum, bool buttons = true);
// Decimals of a number format such as "0.00", "0.###" or "0".
int Decimals(const QString& format);

QString UnitCaptionText(const QString& key, const QString& suffix);

// A caption "Width (mm)": the key's text, the unit suffix in parentheses.
template <class P>
QLabel* UnitCaption(const QString& key, const P& suffix)
{
    QLabel* label = Label(QStringLiteral("label"));
    auto show = [label, key, suffix] { label->setText(UnitCaptionText(key, suffix.Value())); };
    Bind::Follow(label, suffix, show);
    Bind::Key(label, key, [show](const QString&) { show(); });
    return label;
}

// The style sheet the screens share, before their own rules.
QString ScreenSheet();

}  // namespace TarelBarcode::UI::Views::Form
