#pragma once

#include "ui/assets/IconKeys.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/views/common/FormRows.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// Older binding helpers that follow a view-model property by its name, left for the screens not yet
// bound through ViewBindings.h; the layout helpers are in FormRows.h.
namespace TarelBarcode::UI::Views::Form {

using ViewModels::ObservableObject;

// Calls apply with the key's text now and after every language switch.
void BindKey(QObject* context, const QString& key, std::function<void(const QString&)> apply);
// Calls update now and after a change of any of the names.
void Follow(ObservableObject& vm, std::initializer_list<const char*> names, QObject* context,
            const std::function<void()>& update);

void BindCommand(QAbstractButton* button, ViewModels::Command* command, QVariant parameter = {});

QLineEdit* LineEdit(ObservableObject& vm, const char* name, std::function<QString()> get,
                    std::function<void(const QString&)> set);
QCheckBox* CheckBox(ObservableObject& vm, const QString& key, const char* name, std::function<bool()> get,
                    std::function<void(bool)> set);
QRadioButton* RadioButton(ObservableObject& vm, const QString& key, const char* name, std::function<bool()> get,
                          std::function<void(bool)> set);
// A combo box over fixed items whose index is bound.
QComboBox* IndexCombo(ObservableObject& vm, const QStringList& items, const char* name, std::function<int()> get,
                      std::function<void(int)> set);

void BindVisible(QWidget* widget, ObservableObject& vm, std::initializer_list<const char*> names,
                 std::function<bool()> visible);
void BindEnabled(QWidget* widget, ObservableObject& vm, std::initializer_list<const char*> names,
                 std::function<bool()> enabled);
// The error class on a status text while the flag holds.
void BindError(QLabel* label, ObservableObject& vm, const char* name, std::function<bool()> isError);

// A number field over an optional decimal: bounds fixed, the step and decimals as the caller sets
// them. It writes back when the user finishes an entry or steps it; trailing zeros are not shown.
QDoubleSpinBox* NumberBox(ObservableObject& vm, const char* name, std::function<std::optional<double>()> get,
                          std::function<void(std::optional<double>)> set, double minimum, double maximum,
                          double step = 1, int decimals = 0);
// Step and decimals of a length field that follow the view model's unit.
void FollowUnit(QDoubleSpinBox* box, ObservableObject& vm, std::initializer_list<const char*> names,
                std::function<double()> step, std::function<QString()> format);
// A caption "Width (mm)": the key's text, the unit suffix in parentheses.
QLabel* UnitCaption(ObservableObject& vm, const QString& key, const char* suffixName, std::function<QString()> suffix);
// A combo box over the printers' names whose index is bound; the placeholder while none is chosen.
QComboBox* PrinterCombo(ObservableObject& vm, std::function<QStringList()> names, std::function<int()> index,
                        std::function<void(int)> setIndex);

// The screens' own look over the skin's colours, re-applied on a skin change.
void ApplyScreenStyle(QWidget* root, const QString& extra = {});

}  // namespace TarelBarcode::UI::Views::Form
