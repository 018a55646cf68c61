#include "ui/views/data/DataWizardForm.h"

#include "app/localization/Texts.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/Skins.h"
#include "ui/styles/StyleSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace TarelBarcode::UI::Views::Form {

using Localization::Texts;

void BindKey(QObject* context, const QString& key, std::function<void(const QString&)> apply)
{
    Texts::Current().Bind(key).Subscribe(context, std::move(apply));
}

void Follow(ObservableObject& vm, std::initializer_list<const char*> names, QObject* context,
            const std::function<void()>& update)
{
    QStringList list;
    for (const char* name : names) list << QString::fromLatin1(name);
    update();
    QObject::connect(&vm, &ObservableObject::PropertyChanged, context, [list, update](const QString& changed) {
        if (list.contains(changed)) update();
    });
}

void BindCommand(QAbstractButton* button, ViewModels::Command* command, QVariant parameter)
{
    auto update = [button, command, parameter] { button->setEnabled(command->CanExecute(parameter)); };
    update();
    QObject::connect(command, &ViewModels::Command::CanExecuteChanged, button, update);
    if (auto* async = qobject_cast<ViewModels::AsyncCommand*>(command))
        QObject::connect(async, &ViewModels::AsyncCommand::IsRunningChanged, button, update);
    QObject::connect(button, &QAbstractButton::clicked, command, [command, parameter] { command->Execute(parameter); });
}

QLineEdit* LineEdit(ObservableObject& vm, const char* name, std::function<QString()> get,
                    std::function<void(const QString&)> set)
{
    auto* edit = new QLineEdit;
    Follow(vm, {name}, edit, [edit, get] {
        if (edit->text() == get()) return;
        const QSignalBlocker block(edit);
        edit->setText(get());
    });
    QObject::connect(edit, &QLineEdit::textEdited, edit, [set](const QString& text) { set(text); });
    return edit;
}

QCheckBox* CheckBox(ObservableObject& vm, const QString& key, const char* name, std::function<bool()> get,
                    std::function<void(bool)> set)
{
    auto* box = new QCheckBox;
    BindKey(box, key, [box](const QString& text) { box->setText(text); });
    Follow(vm, {name}, box, [box, get] {
        const QSignalBlocker block(box);
        box->setChecked(get());
    });
    QObject::connect(box, &QCheckBox::toggled, box, [set](bool on) { set(on); });
    return box;
}

QRadioButton* RadioButton(ObservableObject& vm, const QString& key, const char* name, std::function<bool()> get,
                          std::function<void(bool)> set)
{
    auto* button = new QRadioButton;
    BindKey(button, key, [button](const QString& text) { button->setText(text); });
    Follow(vm, {name}, button, [button, get] {
        const QSignalBlocker block(button);
        button->setChecked(get());
    });
    // Only the button the user turned on speaks; the group turns the others off.
    QObject::connect(button, &QRadioButton::toggled, button, [set](bool on) {
        if (on) set(true);
    });
    return button;
}

QComboBox* IndexCombo(ObservableObject& vm, const QStringList& items, const char* name, std::function<int()> get,
                      std::function<void(int)> set)
{
    auto* box = new QComboBox;
    box->addItems(items);
    Follow(vm, {name}, box, [box, get] {
        const QSignalBlocker block(box);
        box->setCurrentIndex(get());
    });
    QObject::connect(box, &QComboBox::activated, box, [set](int index) { set(index); });
    return box;
}

void BindVisible(QWidget* widget, ObservableObject& vm, std::initializer_list<const char*> names,
                 std::function<bool()> visible)
{
    Follow(vm, names, widget, [widget, visible] { widget->setVisible(visible()); });
}

void BindEnabled(QWidget* widget, ObservableObject& vm, std::initializer_list<const char*> names,
                 std::function<bool()> enabled)
{
    Follow(vm, names, widget, [widget, enabled] { widget->setEnabled(enabled()); });
}

void BindError(QLabel* label, ObservableObject& vm, const char* name, std::function<bool()> isError)
{
    Follow(vm, {name}, label, [label, isError] {
        if (isError())
            Styles::AddStyleClass(label, QStringLiteral("error"));
        else
            Styles::RemoveStyleClass(label, QStringLiteral("error"));
    });
}

QDoubleSpinBox* NumberBox(ObservableObject& vm, const char* name, std::function<std::optional<double>()> get,
                          std::function<void(std::optional<double>)> set, double minimum, double maximum, double step,
                          int decimals)
{
    QDoubleSpinBox* box = NumberField(minimum, maximum, step, decimals);
    Follow(vm, {name}, box, [box, get] {
        const std::optional<double> value = get();
        const QSignalBlocker block(box);
        if (value) box->setValue(*value);
    });
    QObject::connect(box, &QDoubleSpinBox::valueChanged, box, [set](double value) { set(value); });
    return box;
}

void FollowUnit(QDoubleSpinBox* box, ObservableObject& vm, std::initializer_list<const char*> names,
                std::function<double()> step, std::function<QString()> format)
{
    Follow(vm, names, box, [box, step, format] {
        const QSignalBlocker block(box);
        box->setSingleStep(step());
        box->setDecimals(Decimals(format()));
    });
}

QLabel* UnitCaption(ObservableObject& vm, const QString& key, const char* suffixName, std::function<QString()> suffix)
{
    QLabel* label = Label(QStringLiteral("label"));
    auto update = [label, key, suffix] {
        label->setText(Texts::Current()[key] + QStringLiteral(" (") + suffix() + QStringLiteral(")"));
    };
    Follow(vm, {suffixName}, label, update);
    BindKey(label, key, [update](const QString&) { update(); });
    return label;
}

QComboBox* PrinterCombo(ObservableObject& vm, std::function<QStringList()> names, std::function<int()> index,
                        std::function<void(int)> setIndex)
{
    auto* box = new QComboBox;
    BindKey(box, QStringLiteral("WizardNoPrinter"), [box](const QString& t) { box->setPlaceholderText(t); });
    Follow(vm, {"Printers", "Printer", "PrinterIndex"}, box, [box, names, index] { SetItems(box, names(), index()); });
    QObject::connect(box, &QComboBox::activated, box, [setIndex](int i) { setIndex(i); });
    return box;
}

namespace {

QString Colour(const char* key)
{
    return Styles::Skins::Resource(QString::fromLatin1(key)).name(QColor::HexRgb);
}

QString ScreenSheet(const QString& extra)
{
    QString sheet = QStringLiteral(R"(
QLabel[class~="label"] { font-size: 12.5px; }
QLabel[class~="section"] { font-size: 12px; font-weight: 600; color: @Cyan; margin: 12px 0px 4px 0px; }
QLabel[class~="hint"] { font-size: 11.5px; color: @Muted; }
QLabel[class~="error"] { color: #D64545; }
QLabel[class~="cell"] { font-size: 12px; padding: 3px 6px; }
QLabel[class~="head"] { font-size: 12px; font-weight: 600; padding: 4px 6px; }
QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox { font-size: 12.5px; }
)");
    sheet.replace(QStringLiteral("@Cyan"), Colour("TarelCyanBrush"));
    sheet.replace(QStringLiteral("@Muted"), Colour("TarelMutedBrush"));
    QString more = extra;
    for (const char* key :
         {"TarelPanelBrush", "TarelSurfaceBrush", "TarelLineBrush", "TarelMutedBrush", "TarelCyanBrush",
          "TarelGoldBrush", "TarelInkBrush", "TarelSelectedBrush", "TarelWindowBrush"})
        more.replace(QStringLiteral("@") + QString::fromLatin1(key), Colour(key));
    return sheet + more;
}

}  // namespace

void ApplyScreenStyle(QWidget* root, const QString& extra)
{
    root->setStyleSheet(ScreenSheet(extra));
    QObject::connect(&Styles::Skins::Notifier(), &Styles::Skins::Changed, root,
                     [root, extra] { root->setStyleSheet(ScreenSheet(extra)); });
}

}  // namespace TarelBarcode::UI::Views::Form
