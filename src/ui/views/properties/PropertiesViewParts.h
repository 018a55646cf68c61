#pragma once

#include "ui/controls/OptionalDecimalBox.h"
#include "ui/localization/Texts.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/properties/PropertiesViewModel.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

// The pieces every group of the properties view is made of; the fields in them are bound with
// the Bind vocabulary.
namespace TarelBarcode::UI::Views::PropertiesParts {

using Controls::OptionalDecimalBox;
using ViewModels::PropertiesViewModel;

inline Core::Decimal D(const char* invariant)
{
    return *Core::Decimal::Parse(QString::fromLatin1(invariant));
}

using Form::Caption;
using Form::Section;

// A tab of the text object: its column inside the margins given, editable while the object is;
// stack is set to its column.
template <class Editable>
QWidget* Tab(QVBoxLayout*& stack, QMargins margins, const Editable& editable)
{
    QWidget* tab = Form::Stack(stack);
    tab->setContentsMargins(margins);
    Bind::Enabled(tab, editable);
    return tab;
}

// A group added to the list under its title: shown while its kind is selected, editable while the
// object is; stack is set to its column.
template <class Shown, class Editable>
QWidget* Group(QVBoxLayout* list, QVBoxLayout*& stack, const char* name, const char* section, const Shown& shown,
               const Editable& editable)
{
    QWidget* group = Form::Titled(stack, QString::fromLatin1(section));
    list->addWidget(group);
    group->setObjectName(QString::fromLatin1(name));
    Bind::Visible(group, shown);
    Bind::Enabled(group, editable);
    return group;
}

// A field row: the caption in a column of fixed width, the editor in the rest; a caption that just
// fits its column still keeps clear of the editor.
inline QWidget* Row(QWidget* caption, QWidget* editor, int captionWidth = 118)
{
    return Form::Row(caption, editor, nullptr, {.CaptionWidth = captionWidth, .Margin = 2, .Gap = 6});
}

// A field of the panel in one line: the caption by its key in the column of that width, the editor
// bound to the property (Form::Field), the parts' name and tip.
template <class Editor, class P>
QWidget* Field(const char* captionKey, Editor* editor, const P& property, Form::FieldParts parts = {},
               int captionWidth = 118)
{
    parts.Shape = {.CaptionWidth = captionWidth, .Margin = 2, .Gap = 6};
    return Form::Field(QString::fromLatin1(captionKey), editor, property, parts);
}
// The same over an editor bound already (a list whose items follow the model).
inline QWidget* FieldRow(const char* captionKey, QWidget* editor)
{
    return Form::FieldRow(QString::fromLatin1(captionKey), editor,
                          {.Shape = {.CaptionWidth = 118, .Margin = 2, .Gap = 6}});
}

// A caption over its editor across the panel's width: for choices whose entries need more room
// than the editor column beside a caption leaves.
inline QWidget* WideRow(QWidget* caption, QWidget* editor)
{
    QVBoxLayout* column = nullptr;
    QWidget* row = Form::Stack(column, 3);
    column->setContentsMargins(0, 2, 0, 2);
    column->addWidget(caption);
    column->addWidget(editor);
    return row;
}

inline OptionalDecimalBox* Box(const char* minimum, const char* maximum, const char* step, const char* format)
{
    return Form::DecimalBox(D(minimum), D(maximum), QString::fromLatin1(format), D(step));
}

// A length box: its step and format follow the panel's display unit.
inline OptionalDecimalBox* LengthBox(PropertiesViewModel& vm, const char* minimum, const char* maximum)
{
    auto* box = Box(minimum, maximum, "1", "0.##");
    Bind::Follow(
        box, vm, [box, &vm] { box->SetStep(vm.UnitStep()); }, &PropertiesViewModel::UnitStepChanged);
    Bind::Follow(
        box, vm, [box, &vm] { box->SetFormat(vm.UnitFormat()); }, &PropertiesViewModel::UnitFormatChanged);
    return box;
}

// A list whose long entries do not widen the panel; the drop-down shows them whole. Fixed items
// are given here; items that follow the model come with the binding.
inline QComboBox* ChoiceBox(const QStringList& items = {})
{
    auto* list = new QComboBox;
    list->addItems(items);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(6);
    return list;
}

using Form::CheckBox;
using Form::Stack;

inline void Margins(QWidget* widget, int left, int top, int right, int bottom)
{
    widget->setContentsMargins(left, top, right, bottom);
}

}  // namespace TarelBarcode::UI::Views::PropertiesParts
