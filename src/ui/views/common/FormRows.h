#pragma once

#include "ui/assets/IconKeys.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/views/common/ViewBindings.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QWidget;

// The layout the data and label set-up screens share: texts of the screens' style classes, form
// rows with a fixed caption column, indented blocks. The widgets come in bound with Bind::.
namespace TarelBarcode::UI::Views::Form {

inline constexpr int LabelColumn = 150;

// A text of the screen's own style class ("label", "section", "hint"); from the text table by key.
QLabel* Label(const QString& cls);
QLabel* KeyLabel(const QString& key, const QString& cls);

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
// Refills the items only when they differ, then selects the index.
void SetItems(QComboBox* box, const QStringList& items, int index);

// A form row: the caption in the label column and the editor stretching.
QWidget* Row(const QString& labelKey, QWidget* editor, QWidget* trailing = nullptr);
QWidget* Row(QLabel* label, QWidget* editor, QWidget* trailing = nullptr);
// The widget moved right so that it lines up with the editors of the rows.
QWidget* Indented(QWidget* widget, int indent = LabelColumn);

// The error class on a status text while the flag holds.
void MarkError(QLabel* label, bool isError);

// A decimal field whose bounds are fixed and whose text drops trailing zeros; the step and decimals
// as given.
QDoubleSpinBox* NumberField(double minimum, double maximum, double step = 1, int decimals = 0);
// Decimals of a number format such as "0.00", "0.###" or "0".
int Decimals(const QString& format);

// Calls apply with the key's text now and after every language switch.
void FollowKey(QObject* context, const QString& key, std::function<void(const QString&)> apply);
QString UnitCaptionText(const QString& key, const QString& suffix);

// A caption "Width (mm)": the key's text, the unit suffix in parentheses.
template <class P>
QLabel* UnitCaption(const QString& key, const P& suffix)
{
    QLabel* label = Label(QStringLiteral("label"));
    auto show = [label, key, suffix] { label->setText(UnitCaptionText(key, suffix.Value())); };
    Bind::Follow(label, suffix, show);
    FollowKey(label, key, [show](const QString&) { show(); });
    return label;
}

// The style sheet the screens share, before their own rules.
QString ScreenSheet();

}  // namespace TarelBarcode::UI::Views::Form
