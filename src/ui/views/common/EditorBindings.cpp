/*
 * Connects editor widgets to view models, translated texts, commands and the current skin, and
 * builds the button bar that editors end with. A two-way binding has two halves: an observer that
 * copies the model's value into the widget without reporting an edit, and a signal connection that
 * hands the user's change to the setter. NumberBox follows the same split, with a silent SetValue
 * and a ValueEdited signal for typing and stepping. Text and colour helpers apply their value
 * through callbacks, so a change of language or skin reaches widgets that already exist.
 */
#include "ui/views/common/EditorBindings.h"

#include "app/localization/Texts.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/Skins.h"
#include "ui/styles/StyleSheet.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSignalBlocker>

#include <cmath>

namespace TarelBarcode::UI::Views {

using Localization::Texts;
using ViewModels::Observe;

// ---- NumberBox

NumberBox::NumberBox(double minimum, double maximum, bool spinButtons, QWidget* parent)
    : QAbstractSpinBox(parent),
      minimum_(minimum),
      maximum_(maximum)
{
    setButtonSymbols(spinButtons ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
    setKeyboardTracking(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // textEdited reports typing but not setText, so the box's own rewrites of the text don't come
    // back in here.
    connect(lineEdit(), &QLineEdit::textEdited, this, &NumberBox::OnTextEdited);
}

QString NumberBox::Show(OptionalNumber value)
{
    // The integer conversion gives plain digits; formatting the double directly would show 1234567
    // as 1.23457e+06.
    return value ? QString::number(static_cast<qlonglong>(std::trunc(*value))) : QString();
}

void NumberBox::SetValue(OptionalNumber value)
{
    // Fractions are dropped before clamping: in a range of 0 to 100, 7.9 becomes 7 and 250 becomes
    // 100. The minimum must not exceed the maximum, or std::clamp is undefined.
    if (value) value = std::clamp(std::trunc(*value), minimum_, maximum_);
    value_ = value;
    const QSignalBlocker block(lineEdit());
    // setText moves the caret to the end, so text that already matches is left alone. This matters
    // when the model echoes a value back while the user is typing.
    if (lineEdit()->text() != Show(value)) lineEdit()->setText(Show(value));
}

void NumberBox::OnTextEdited(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        value_.reset();
        emit ValueEdited(value_);
        return;
    }
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    if (!ok) return;  // "-" while typing a negative number
    const double held = std::clamp(std::trunc(number), minimum_, maximum_);
    value_ = held;
    // The text is rewritten just when the held number differs from the typed one: with a maximum
    // of 100, typing 250 shows 100 and reports 100.
    if (held != number) {
        const QSignalBlocker block(lineEdit());
        lineEdit()->setText(Show(held));
    }
    emit ValueEdited(value_);
}

void NumberBox::stepBy(int steps)
{
    // An empty box steps from the in-range number nearest to zero. With a range of 5 to 50, one
    // step up from empty gives 6.
    const double from = value_.value_or(std::clamp(0.0, minimum_, maximum_));
    SetValue(from + steps);
    // SetValue clamps but stays silent, so the step has to be reported here.
    emit ValueEdited(value_);
}

QAbstractSpinBox::StepEnabled NumberBox::stepEnabled() const
{
    if (isReadOnly() || !isEnabled()) return StepNone;
    StepEnabled enabled = StepNone;
    // An empty box may step both ways; otherwise the direction that would leave the range is
    // disabled.
    if (!value_ || *value_ < maximum_) enabled |= StepUpEnabled;
    if (!value_ || *value_ > minimum_) enabled |= StepDownEnabled;
    return enabled;
}

QValidator::State NumberBox::validate(QString& input, int&) const
{
    // Checks the form only: optional minus, digits, surrounding blanks. The range is enforced by
    // OnTextEdited and SetValue.
    static const QRegularExpression whole(QStringLiteral("^\\s*-?\\d*\\s*$"));
    if (!whole.match(input).hasMatch()) return QValidator::Invalid;
    const QString trimmed = input.trimmed();
    if (trimmed.isEmpty()) return QValidator::Acceptable;
    // A lone minus is a valid start only where the range reaches below zero.
    if (trimmed == QLatin1String("-")) return minimum_ < 0 ? QValidator::Intermediate : QValidator::Invalid;
    if (minimum_ >= 0 && trimmed.startsWith(QLatin1Char('-'))) return QValidator::Invalid;
    return QValidator::Acceptable;
}

void NumberBox::fixup(QString& input) const
{
    if (input.trimmed() == QLatin1String("-")) input.clear();
}

// ---- Bindings

namespace Bind {

void Key(QObject* context, const QString& key, std::function<void(const QString&)> apply)
{
    Texts::Current().Bind(key).Subscribe(context, std::move(apply));
}

QLabel* KeyLabel(const QString& key, const QString& styleClass)
{
    auto* label = new QLabel;
    if (!styleClass.isEmpty()) Styles::SetStyleClasses(label, styleClass);
    // The label is also the context of its own subscription, since the callback holds a raw
    // pointer to it.
    Key(label, key, [label](const QString& text) { label->setText(text); });
    return label;
}

void Text(QLineEdit* box, Model& model, const QString& name, std::function<QString()> get,
          std::function<void(const QString&)> set)
{
    Observe(model, name, box, [box, get] {
        const QString value = get();
        // Skipping equal text keeps the caret in place when the setter's change comes back as a
        // notification.
        if (box->text() == value) return;
        const QSignalBlocker block(box);
        box->setText(value);
    });
    QObject::connect(box, &QLineEdit::textEdited, box, [set](const QString& text) { set(text); });
}

void PlainText(QPlainTextEdit* box, Model& model, const QString& name, std::function<QString()> get,
               std::function<void(const QString&)> set)
{
    Observe(model, name, box, [box, get] {
        const QString value = get();
        if (box->toPlainText() == value) return;
        // textChanged also fires for setPlainText, unlike QLineEdit's textEdited, so without the
        // blocker a model update would be written back as a user edit.
        const QSignalBlocker block(box);
        box->setPlainText(value);
    });
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, set] { set(box->toPlainText()); });
}

void Check(QAbstractButton* box, Model& model, const QString& name, std::function<bool()> get,
           std::function<void(bool)> set)
{
    Observe(model, name, box, [box, get] {
        // toggled fires for setChecked too; the blocker keeps the model's own value from going
        // back through the setter.
        const QSignalBlocker block(box);
        box->setChecked(get());
    });
    QObject::connect(box, &QAbstractButton::toggled, box, [set](bool on) { set(on); });
}

void Index(QComboBox* list, Model& model, const QString& name, std::function<int()> get, std::function<void(int)> set)
{
    Observe(model, name, list, [list, get] {
        const QSignalBlocker block(list);
        list->setCurrentIndex(get());
    });
    // activated fires for a user's choice, not for setCurrentIndex, and also when the same item is
    // picked again.
    QObject::connect(list, &QComboBox::activated, list, [set](int index) { set(index); });
}

void Item(QComboBox* list, Model& model, const QString& name, std::function<QString()> get,
          std::function<void(const QString&)> set)
{
    Observe(model, name, list, [list, get] {
        const QSignalBlocker block(list);
        // findText returns -1 for a missing item, which clears the selection. Case counts: "code"
        // does not select "Code".
        list->setCurrentIndex(list->findText(get(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    });
    QObject::connect(list, &QComboBox::activated, list, [list, set](int index) { set(list->itemText(index)); });
}

void Number(NumberBox* box, Model& model, const QString& name, std::function<OptionalNumber()> get,
            std::function<void(OptionalNumber)> set)
{
    // Needs no blocker, because SetValue never emits ValueEdited.
    Observe(model, name, box, [box, get] { box->SetValue(get()); });
    QObject::connect(box, &NumberBox::ValueEdited, box, [set](OptionalNumber value) { set(value); });
}

void Label(QLabel* label, Model& model, const QString& name, std::function<QString()> get)
{
    Observe(model, name, label, [label, get] { label->setText(get()); });
}

void Enabled(QWidget* widget, Model& model, const QString& name, std::function<bool()> get)
{
    Observe(model, name, widget, [widget, get] { widget->setEnabled(get()); });
}

void Command(QPushButton* button, ViewModels::Command* command)
{
    const auto follow = [button, command] { button->setEnabled(command->CanExecute()); };
    // The signal reports later changes only, so the starting state is set by hand. The command
    // must not be null.
    follow();
    QObject::connect(command, &ViewModels::Command::CanExecuteChanged, button, follow);
    QObject::connect(button, &QPushButton::clicked, command, [command] { command->Execute(); });
}

}  // namespace Bind

QFont MonoFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Cascadia Mono"), QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"),
                      QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    return font;
}

// Copies the stretches between matches and swaps each key for its colour. In "color: @Text;" the
// match spans 7 to 12: "color: " is copied, the colour appended, and the tail ";" added at the
// end. An unknown key stays as written, and HexArgb keeps the colour's alpha.
QString SkinnedStyleSheet(const QString& sheet)
{
    static const QRegularExpression key(QStringLiteral("@([A-Za-z]+)"));
    QString out;
    qsizetype last = 0;
    for (auto it = key.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += sheet.mid(last, m.capturedStart() - last);
        const QColor colour = Styles::Skins::Resource(m.captured(1));
        out += colour.isValid() ? colour.name(QColor::HexArgb) : m.captured(0);
        last = m.capturedEnd();
    }
    return out + sheet.mid(last);
}

void FollowSkin(QWidget* widget, const QString& sheet)
{
    widget->setStyleSheet(SkinnedStyleSheet(sheet));
    // The callback keeps the sheet with its keys unreplaced, because an expanded sheet has no keys
    // left to look up for the next skin.
    QObject::connect(&Styles::Skins::Notifier(), &Styles::Skins::Changed, widget,
                     [widget, sheet] { widget->setStyleSheet(SkinnedStyleSheet(sheet)); });
}

QComboBox* ListWithPlaceholder(const QString& placeholderKey)
{
    auto* list = new QComboBox;
    Bind::Key(list, placeholderKey, [list](const QString& text) { list->setPlaceholderText(text); });
    return list;
}

namespace Editor {

QLabel* Heading(const char* key)
{
    return Bind::KeyLabel(QString::fromLatin1(key), QStringLiteral("heading"));
}

QLabel* FieldLabel(const char* key)
{
    return Bind::KeyLabel(QString::fromLatin1(key), QStringLiteral("fieldLabel"));
}

QCheckBox* CheckBox(const char* key)
{
    auto* box = new QCheckBox;
    Bind::Key(box, QString::fromLatin1(key), [box](const QString& text) { box->setText(text); });
    return box;
}

}  // namespace Editor

// The bar is created without a parent, so the caller must place it in a layout or own it. Its
// layout makes the buttons, and the besides widget if given, children of the bar. Both commands
// must be non-null.
ButtonBar MakeButtonBar(ViewModels::Command* cancel, ViewModels::Command* accept, QWidget* besides,
                        const QString& acceptKey)
{
    ButtonBar bar;
    bar.Bar = new QFrame;
    bar.Bar->setObjectName(QStringLiteral("EditorButtonBar"));
    auto* row = new QHBoxLayout(bar.Bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(8);
    // Either the extra widget or an empty stretch takes the spare width, which pushes the buttons
    // to the right.
    if (besides)
        row->addWidget(besides, 1);
    else
        row->addStretch(1);
    bar.Cancel = new QPushButton;
    bar.Accept = new QPushButton;
    const std::pair<QPushButton*, QString> buttons[] = {{bar.Cancel, QStringLiteral("Cancel")},
                                                        {bar.Accept, acceptKey}};
    for (const auto& [button, key] : buttons) {
        button->setMinimumWidth(90);
        Controls::ButtonIcon::Set(button,
                                  button == bar.Cancel ? QStringLiteral("IconCancel") : QStringLiteral("IconCheck"));
        Bind::Key(button, key, [button](const QString& text) { button->setText(text); });
        row->addWidget(button);
    }
    Styles::SetStyleClasses(bar.Accept, QStringLiteral("accent"));
    bar.Accept->setDefault(true);
    bar.Accept->setAutoDefault(true);
    // An auto-default button becomes the dialog's default while focused; switching it off keeps
    // Enter on Accept even when Cancel has the focus.
    bar.Cancel->setAutoDefault(false);
    Bind::Command(bar.Cancel, cancel);
    Bind::Command(bar.Accept, accept);
    // Escape cancels through the view model, also where no dialog hosts the view.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), bar.Bar);
    // Window scope lets Escape work while the focus is in a field outside the bar.
    escape->setContext(Qt::WindowShortcut);
    // Going through click() respects the button's state: while the cancel command cannot execute,
    // the button is disabled and Escape does nothing.
    QObject::connect(escape, &QShortcut::activated, bar.Cancel, &QPushButton::click);
    return bar;
}

}  // namespace TarelBarcode::UI::Views
