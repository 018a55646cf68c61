#pragma once

#include "ui/controls/OptionalDecimalBox.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <cmath>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// The one binding vocabulary of every screen. A view model's property is named by its getter,
// setter and change signal (never by a string), gathered by TAREL_PROP / TAREL_GET:
//     Bind::Text(nameBox, TAREL_PROP(vm, Name));       // a QLineEdit edits vm.Name()
//     Bind::Enabled(saveButton, TAREL_GET(vm, IsDirty));
// The view model's value goes into the widget under a signal blocker; the user's edit goes back
// through the setter. Every function returns the widget so a form row can be one line.
namespace TarelBarcode::UI::Views::Bind {

// A property as bindings see it: the model, how it reads, the signal that announces it and, when
// the user may edit it, how it writes.
template <class Model, class Read, class Changed, class Write = std::nullptr_t>
struct Property {
    Model* Source;
    Read Get;
    Changed Signal;
    Write Set = nullptr;

    decltype(auto) Value() const { return std::invoke(Get, *Source); }
    template <class V>
    void Assign(V&& value) const
    {
        std::invoke(Set, *Source, std::forward<V>(value));
    }
};

template <class Model, class Read, class Changed>
Property<Model, Read, Changed> Of(Model& source, Read get, Changed changed)
{
    return {&source, get, changed};
}

template <class Model, class Read, class Write, class Changed>
Property<Model, Read, Changed, Write> Of(Model& source, Read get, Write set, Changed changed)
{
    return {&source, get, changed, set};
}

// Calls apply now and after each of the model's signals, while the context lives.
template <class Model, class... Signals>
void Follow(QObject* context, Model& source, std::function<void()> apply, Signals... changed)
{
    apply();
    (QObject::connect(&source, changed, context, apply), ...);
}

template <class P>
void Follow(QObject* context, const P& property, std::function<void()> apply)
{
    Follow(context, *property.Source, std::move(apply), property.Signal);
}

// Calls apply with the key's text now and after every language switch, while the context lives.
void Key(QObject* context, const QString& key, std::function<void(const QString&)> apply);

// The widget's text follows the key's text in the current language.
void Text(QLabel* label, const QString& key);
void Text(QAbstractButton* button, const QString& key);
void Tip(QWidget* widget, const QString& key);
// The caption broken into lines no wider than the width, each line centred by the button.
void WrappedText(QAbstractButton* button, const QString& key, int width);
// The same once, for a text given now: the button is at least as wide as its widest line.
void SetWrappedText(QAbstractButton* button, const QString& text, int width);
// Breaks text at spaces so no line is wider than the width in the font (a single long word stays).
QString Wrap(const QString& text, const QFont& font, int width);

// Enabled exactly while the command can run with the parameter; a click runs it. Without a
// parameter the button follows the command's action, the face its menus and keys share.
QAbstractButton* Command(QAbstractButton* button, ViewModels::Command* command, QVariant parameter = {});

// ---- Properties

// A read-only text.
template <class P>
QLabel* Label(QLabel* label, const P& property)
{
    Follow(label, property, [label, property] { label->setText(property.Value()); });
    return label;
}

// Enabled while the property holds; also read again after the further signals given, for a
// value that more than one signal announces.
template <class W, class P, class... Also>
W* Enabled(W* widget, const P& property, Also... also)
{
    Follow(
        widget, *property.Source, [widget, property] { widget->setEnabled(property.Value()); }, property.Signal,
        also...);
    return widget;
}

// setVisible, but a widget that has no parent yet is never shown as a window of its own: it shows
// with the parent it is put into.
void SetShown(QWidget* widget, bool shown);

template <class W, class P, class... Also>
W* Visible(W* widget, const P& property, Also... also)
{
    Follow(
        widget, *property.Source, [widget, property] { SetShown(widget, property.Value()); }, property.Signal, also...);
    return widget;
}

// A line of text edited as typed; the box keeps its cursor when the model returns the same text.
template <class P>
QLineEdit* Text(QLineEdit* box, const P& property)
{
    Follow(box, property, [box, property] {
        const QString value = property.Value();
        if (box->text() == value) return;
        const QSignalBlocker block(box);
        box->setText(value);
    });
    QObject::connect(box, &QLineEdit::textEdited, box, [property](const QString& text) { property.Assign(text); });
    return box;
}

template <class P>
QPlainTextEdit* Text(QPlainTextEdit* box, const P& property)
{
    Follow(box, property, [box, property] {
        const QString value = property.Value();
        if (box->toPlainText() == value) return;
        const QSignalBlocker block(box);
        box->setPlainText(value);
    });
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, property] { property.Assign(box->toPlainText()); });
    return box;
}

// A check box, radio or toggle button. The model may refuse (a radio that can only be checked):
// after the edit the button shows what the model holds.
template <class B, class P>
B* Check(B* button, const P& property)
{
    button->setCheckable(true);
    auto show = [button, property] {
        const QSignalBlocker block(button);
        button->setChecked(property.Value());
    };
    Follow(button, property, show);
    QObject::connect(button, &QAbstractButton::toggled, button, [property, show](bool on) {
        property.Assign(on);
        show();
    });
    return button;
}

// The selected position of a list whose items the view gives.
template <class P>
QComboBox* Choice(QComboBox* list, const P& property)
{
    Follow(list, property, [list, property] {
        const QSignalBlocker block(list);
        list->setCurrentIndex(property.Value());
    });
    QObject::connect(list, &QComboBox::activated, list, [property](int index) { property.Assign(index); });
    return list;
}

// The selected row of a list whose items the view gives; a list left without a row passes nothing on.
template <class P>
QListWidget* Choice(QListWidget* list, const P& property)
{
    Follow(list, property, [list, property] {
        const QSignalBlocker block(list);
        list->setCurrentRow(property.Value());
    });
    QObject::connect(list, &QListWidget::currentRowChanged, list, [property](int row) {
        if (row >= 0) property.Assign(row);
    });
    return list;
}

// The items from one property, the selected position from another.
template <class Items, class P>
QComboBox* Choice(QComboBox* list, const Items& items, const P& property)
{
    auto select = [list, property] {
        const QSignalBlocker block(list);
        list->setCurrentIndex(property.Value());
    };
    Follow(list, items, [list, items, select] {
        const QSignalBlocker block(list);
        list->clear();
        list->addItems(items.Value());
        select();
    });
    Follow(list, property, select);
    QObject::connect(list, &QComboBox::activated, list, [property](int index) { property.Assign(index); });
    return list;
}

// The selected item of a list of texts; an item the list lacks shows no selection.
template <class P>
QComboBox* Item(QComboBox* list, const P& property)
{
    Follow(list, property, [list, property] {
        const QSignalBlocker block(list);
        list->setCurrentIndex(list->findText(property.Value()));
    });
    QObject::connect(list, &QComboBox::textActivated, list, [property](const QString& text) { property.Assign(text); });
    return list;
}

// A whole or decimal number, written back as the user changes it.
template <class Box, class P>
requires std::is_base_of_v<QSpinBox, Box> || std::is_base_of_v<QDoubleSpinBox, Box> Box* Number(Box* box,
                                                                                                const P& property)
{
    Follow(box, property, [box, property] {
        const QSignalBlocker block(box);
        box->setValue(property.Value());
    });
    QObject::connect(box, &Box::valueChanged, box, [property](auto value) { property.Assign(value); });
    return box;
}

// A double as the decimal a box shows: six places at most, as no length or count needs more.
Controls::OptionalDecimalBox::Value DecimalOf(std::optional<double> value);
std::optional<double> DoubleOf(const Controls::OptionalDecimalBox::Value& value);

// A number that may be empty, written back on each edit; a property in doubles is one of whole
// numbers in a box of whole numbers, else one of the box's decimals (a length in its unit).
template <class P>
Controls::OptionalDecimalBox* Number(Controls::OptionalDecimalBox* box, const P& property)
{
    using Box = Controls::OptionalDecimalBox;
    using Held = std::remove_cvref_t<decltype(property.Value())>;
    if constexpr (std::is_same_v<Held, std::optional<double>>) {
        Follow(box, property, [box, property] {
            const std::optional<double> value = property.Value();
            if (!box->WholeNumbers())
                box->SetValue(DecimalOf(value));
            else
                box->SetValue(value ? Box::Value(Core::Decimal(static_cast<int64_t>(std::trunc(*value))))
                                    : std::nullopt);
        });
        QObject::connect(box, &Box::ValueEdited, box, [box, property](const Box::Value& value) {
            if (!box->WholeNumbers()) {
                property.Assign(DoubleOf(value));
                return;
            }
            const auto whole = value ? value->ToInt64() : std::nullopt;
            property.Assign(whole ? std::optional<double>(static_cast<double>(*whole)) : std::nullopt);
        });
    } else {
        Follow(box, property, [box, property] { box->SetValue(property.Value()); });
        QObject::connect(box, &Box::ValueEdited, box, [property](const Box::Value& value) { property.Assign(value); });
    }
    return box;
}

// ---- Tips and looks

// The widget's tip stays visible while it is disabled; every other tip of the main screen shows
// only on enabled controls.
void TipWhenDisabled(QWidget* widget);
// Tips of disabled controls inside the scope are not shown, unless marked by TipWhenDisabled.
void HideDisabledTipsIn(QWidget* scope);
void InstallDisabledTipFilter();

// A style sheet of the view's own, whose "@Name" colours are the current skin's; it follows every
// skin change.
void LocalStyle(QWidget* widget, QString sheet);

}  // namespace TarelBarcode::UI::Views::Bind

// A view model's property by its name, checked when the code compiles: the getter Name, the
// setter SetName and the signal NameChanged of the model's class.
#define TAREL_PROP(model, Name)                                                                                        \
    ::TarelBarcode::UI::Views::Bind::Of(model, &std::remove_cvref_t<decltype(model)>::Name,                            \
                                        &std::remove_cvref_t<decltype(model)>::Set##Name,                              \
                                        &std::remove_cvref_t<decltype(model)>::Name##Changed)
// The same without a setter, for what the view only shows.
#define TAREL_GET(model, Name)                                                                                         \
    ::TarelBarcode::UI::Views::Bind::Of(model, &std::remove_cvref_t<decltype(model)>::Name,                            \
                                        &std::remove_cvref_t<decltype(model)>::Name##Changed)
