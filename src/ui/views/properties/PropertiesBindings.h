#pragma once

#include "app/localization/Texts.h"
#include "ui/controls/OptionalDecimalBox.h"
#include "ui/viewmodels/properties/PropertiesViewModel.h"
#include "ui/views/common/ViewBindings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QWidget>

#include <functional>

// How the properties view follows its view model: a view-model notice sets the widget under a
// signal blocker, and the widget's user-edit signal calls the setter. Nothing else is decided here.
namespace TarelBarcode::UI::Views::PropertiesBindings {

using ViewModels::PropertiesViewModel;

inline void Follow(PropertiesViewModel& vm, const char* property, QObject* context, std::function<void()> apply)
{
    ViewModels::Observe(vm, QString::fromLatin1(property), context, std::move(apply));
}

// A text of the table by key, again after every language switch.
template <class Widget>
void KeyText(Widget* widget, const char* key)
{
    Localization::Texts::Current().Bind(QString::fromLatin1(key)).Subscribe(widget, [widget](const QString& text) {
        widget->setText(text);
    });
}

inline void KeyTip(QWidget* widget, const char* key)
{
    Localization::Texts::Current().Bind(QString::fromLatin1(key)).Subscribe(widget, [widget](const QString& text) {
        widget->setToolTip(text);
    });
}

template <class Read>
void Visible(QWidget* widget, PropertiesViewModel& vm, const char* flag, Read read)
{
    Follow(vm, flag, widget, [widget, &vm, read] { Bind::SetShown(widget, read(vm)); });
}

template <class Read>
void Enabled(QWidget* widget, PropertiesViewModel& vm, const char* flag, Read read)
{
    Follow(vm, flag, widget, [widget, &vm, read] { widget->setEnabled(read(vm)); });
}

template <class Read>
void Text(QLabel* label, PropertiesViewModel& vm, const char* property, Read read)
{
    Follow(vm, property, label, [label, &vm, read] { label->setText(read(vm)); });
}

template <class Read, class Write>
void Check(QAbstractButton* button, PropertiesViewModel& vm, const char* property, Read read, Write write)
{
    button->setCheckable(true);
    Follow(vm, property, button, [button, &vm, read] {
        const QSignalBlocker block(button);
        button->setChecked(read(vm));
    });
    QObject::connect(button, &QAbstractButton::toggled, button, [&vm, write](bool on) { write(vm, on); });
}

template <class Items, class Read, class Write>
void Combo(QComboBox* combo, PropertiesViewModel& vm, const char* listProperty, Items items, const char* indexProperty,
           Read read, Write write)
{
    // Long entries must not widen the panel; the drop-down shows them whole.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(6);
    auto select = [combo, &vm, read] {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(read(vm));
    };
    Follow(vm, listProperty, combo, [combo, &vm, items, select] {
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(items(vm));
        select();
    });
    Follow(vm, indexProperty, combo, select);
    QObject::connect(combo, &QComboBox::activated, combo, [&vm, write](int index) { write(vm, index); });
}

template <class Read, class Write>
void Line(QLineEdit* edit, PropertiesViewModel& vm, const char* property, Read read, Write write)
{
    Follow(vm, property, edit, [edit, &vm, read] {
        const QString value = read(vm);
        if (edit->text() == value) return;
        const QSignalBlocker block(edit);
        edit->setText(value);
    });
    QObject::connect(edit, &QLineEdit::textEdited, edit, [&vm, write](const QString& text) { write(vm, text); });
}

template <class Read, class Write>
void Lines(QPlainTextEdit* edit, PropertiesViewModel& vm, const char* property, Read read, Write write)
{
    Follow(vm, property, edit, [edit, &vm, read] {
        const QString value = read(vm);
        if (edit->toPlainText() == value) return;
        const QSignalBlocker block(edit);
        edit->setPlainText(value);
    });
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, &vm, write] { write(vm, edit->toPlainText()); });
}

template <class Read, class Write>
void Number(Controls::OptionalDecimalBox* box, PropertiesViewModel& vm, const char* property, Read read, Write write)
{
    Follow(vm, property, box, [box, &vm, read] { box->SetValue(read(vm)); });
    QObject::connect(box, &Controls::OptionalDecimalBox::ValueEdited, box,
                     [&vm, write](const Controls::OptionalDecimalBox::Value& value) { write(vm, value); });
}

}  // namespace TarelBarcode::UI::Views::PropertiesBindings
