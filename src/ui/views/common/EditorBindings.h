#pragma once

#include "ui/views/common/ViewBindings.h"

#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"

#include <QAbstractSpinBox>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace TarelBarcode::UI::Views {

using OptionalNumber = std::optional<double>;

// A whole-number field that may also be empty (no value). It keeps its value inside its range
// and passes every edit on as it is typed; an emptied field passes "no value".
class NumberBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    NumberBox(double minimum, double maximum, bool spinButtons = true, QWidget* parent = nullptr);

    OptionalNumber Value() const { return value_; }
    void SetValue(OptionalNumber value);
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

signals:
    void ValueEdited(OptionalNumber value);

protected:
    StepEnabled stepEnabled() const override;

private:
    void OnTextEdited(const QString& text);
    static QString Show(OptionalNumber value);

    double minimum_;
    double maximum_;
    OptionalNumber value_;
};

// The bindings of the editor screens: view-model values into widgets under a signal blocker,
// user edits back through the setter.
namespace Bind {

using Model = ViewModels::ObservableObject;

// The key's text in the current language, again after every language switch.
void Key(QObject* context, const QString& key, std::function<void(const QString&)> apply);
QLabel* KeyLabel(const QString& key, const QString& styleClass = {});
void Text(QLineEdit* box, Model& model, const QString& name, std::function<QString()> get,
          std::function<void(const QString&)> set);
void PlainText(QPlainTextEdit* box, Model& model, const QString& name, std::function<QString()> get,
               std::function<void(const QString&)> set);
void Check(QAbstractButton* box, Model& model, const QString& name, std::function<bool()> get,
           std::function<void(bool)> set);
// The selected position of a list whose items the view model gives once.
void Index(QComboBox* list, Model& model, const QString& name, std::function<int()> get, std::function<void(int)> set);
// The selected item of a list of texts; an item the list lacks shows no selection.
void Item(QComboBox* list, Model& model, const QString& name, std::function<QString()> get,
          std::function<void(const QString&)> set);
void Number(NumberBox* box, Model& model, const QString& name, std::function<OptionalNumber()> get,
            std::function<void(OptionalNumber)> set);
void Label(QLabel* label, Model& model, const QString& name, std::function<QString()> get);
void Enabled(QWidget* widget, Model& model, const QString& name, std::function<bool()> get);
void Command(QPushButton* button, ViewModels::Command* command);

}  // namespace Bind

// The monospaced font of code-like fields.
QFont MonoFont();
// "@Key" in a view's own style sheet replaced by the current skin's colour of that key.
QString SkinnedStyleSheet(const QString& sheet);
// Applies a skinned style sheet to the widget now and after every change of skin.
void FollowSkin(QWidget* widget, const QString& sheet);
// A drop-down list that shows a placeholder text while nothing is selected.
QComboBox* ListWithPlaceholder(const QString& placeholderKey);

// The editors' section heading, field caption and check box, each with its text key.
namespace Editor {
QLabel* Heading(const char* key);
QLabel* FieldLabel(const char* key);
QCheckBox* CheckBox(const char* key);
}  // namespace Editor

// The bottom bar of the editor screens: Cancel (Escape) and the main button (Enter) at the right.
struct ButtonBar {
    QFrame* Bar = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Accept = nullptr;
};
ButtonBar MakeButtonBar(ViewModels::Command* cancel, ViewModels::Command* accept, QWidget* besides = nullptr,
                        const QString& acceptKey = QStringLiteral("Accept"));

}  // namespace TarelBarcode::UI::Views

// Two-way bindings of one field of an editor view whose view model is `model_`, named once.
#define TAREL_CHECK(box, Prop)                                                                                         \
    Bind::Check(                                                                                                       \
        box, model_, QStringLiteral(#Prop), [m = &model_] { return m->Prop(); },                                       \
        [m = &model_](bool v) { m->Set##Prop(v); })
#define TAREL_INDEX(list, Prop)                                                                                        \
    Bind::Index(                                                                                                       \
        list, model_, QStringLiteral(#Prop), [m = &model_] { return m->Prop(); },                                      \
        [m = &model_](int v) { m->Set##Prop(v); })
#define TAREL_NUMBER(box, Prop)                                                                                        \
    Bind::Number(                                                                                                      \
        box, model_, QStringLiteral(#Prop), [m = &model_] { return m->Prop(); },                                       \
        [m = &model_](ViewModels::OptionalNumber v) { m->Set##Prop(v); })
#define TAREL_TEXT(box, Prop)                                                                                          \
    Bind::Text(                                                                                                        \
        box, model_, QStringLiteral(#Prop), [m = &model_] { return m->Prop(); },                                       \
        [m = &model_](const QString& v) { m->Set##Prop(v); })
#define TAREL_ENABLED(widget, Prop)                                                                                    \
    Bind::Enabled(widget, model_, QStringLiteral(#Prop), [m = &model_] { return m->Prop(); })
#define TAREL_VISIBLE(widget, Prop)                                                                                    \
    Bind::Visible(widget, model_, QStringLiteral(#Prop), [m = &model_] { return m->Prop(); })
