#pragma once

#include "app/localization/Texts.h"
#include "ui/controls/OptionalDecimalBox.h"
#include "ui/viewmodels/properties/PropertiesViewModel.h"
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
    auto* label = new QLabel;
    label->setProperty("cls", QStringLiteral("section"));
    // The style's margin counts as a frame, which would indent the text past the captions.
    label->setIndent(0);
    Bind::Text(label, QString::fromLatin1(key));
    return label;
}

// A field caption.
inline QLabel* Caption(const char* key = nullptr, bool wrap = false)
{
    auto* label = new QLabel;
    label->setProperty("cls", QStringLiteral("label"));
    label->setWordWrap(wrap);
    if (key) Bind::Text(label, QString::fromLatin1(key));
    return label;
}

// A text that is not a caption: hints, notes, samples.
inline QLabel* Note(const char* cls, const char* key = nullptr)
{
    auto* label = new QLabel;
    label->setProperty("cls", QString::fromLatin1(cls));
    label->setIndent(0);
    label->setWordWrap(true);
    if (key) Bind::Text(label, QString::fromLatin1(key));
    return label;
}

// A field row: the caption in a column of fixed width, the editor in the rest.
inline QWidget* Row(QWidget* caption, QWidget* editor, int captionWidth = 118)
{
    auto* row = new QWidget;
    row->setProperty("cls", QStringLiteral("row"));
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 2, 0, 2);
    // A caption that just fits its column still keeps clear of the editor.
    grid->setHorizontalSpacing(6);
    grid->setColumnMinimumWidth(0, captionWidth);
    grid->setColumnStretch(1, 1);
    caption->setFixedWidth(captionWidth);
    if (auto* label = qobject_cast<QLabel*>(caption)) label->setWordWrap(true);
    grid->addWidget(caption, 0, 0);
    grid->addWidget(editor, 0, 1);
    return row;
}

// A caption over its editor across the panel's width: for choices whose entries need more room
// than the editor column beside a caption leaves.
inline QWidget* WideRow(QWidget* caption, QWidget* editor)
{
    auto* row = new QWidget;
    row->setProperty("cls", QStringLiteral("row"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(3);
    column->addWidget(caption);
    column->addWidget(editor);
    return row;
}

inline OptionalDecimalBox* Box(const char* minimum, const char* maximum, const char* step, const char* format)
{
    auto* box = new OptionalDecimalBox;
    box->SetRange(D(minimum), D(maximum));
    box->SetStep(D(step));
    box->SetFormat(QString::fromLatin1(format));
    return box;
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

inline QCheckBox* CheckBox(const char* key)
{
    auto* box = new QCheckBox;
    Bind::Text(box, QString::fromLatin1(key));
    return box;
}

// A vertical stack without margins of its own.
inline QWidget* Stack(QVBoxLayout*& layout, int spacing = 0)
{
    auto* widget = new QWidget;
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

inline void Margins(QWidget* widget, int left, int top, int right, int bottom)
{
    widget->setContentsMargins(left, top, right, bottom);
}

}  // namespace TarelBarcode::UI::Views::PropertiesParts
