#pragma once

#include "app/localization/Texts.h"
#include "ui/controls/OptionalDecimalBox.h"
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

// A group title.
inline QLabel* Section(const char* key)
{
    return Form::KeyLabel(QString::fromLatin1(key), QStringLiteral("section"));
}

// A field caption.
inline QLabel* Caption(const char* key = nullptr, bool wrap = false)
{
    QLabel* label = Form::Label(QStringLiteral("label"));
    label->setWordWrap(wrap);
    if (key) Bind::Text(label, QString::fromLatin1(key));
    return label;
}

// A text that is not a caption: hints, notes, samples. A sample shows the object's own text,
// which is read as rich text when it looks like it.
inline QLabel* Note(const char* cls, const char* key = nullptr)
{
    QLabel* label = Form::Text(QString::fromLatin1(cls), Qt::AutoText);
    label->setIndent(0);
    label->setWordWrap(true);
    if (key) Bind::Text(label, QString::fromLatin1(key));
    return label;
}

// A field row: the caption in a column of fixed width, the editor in the rest; a caption that just
// fits its column still keeps clear of the editor.
inline QWidget* Row(QWidget* caption, QWidget* editor, int captionWidth = 118)
{
    return Form::Row(caption, editor, nullptr, {.CaptionWidth = captionWidth, .Margin = 2, .Gap = 6});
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
