#include "ui/controls/OptionalDecimalBox.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace TarelBarcode::UI::Controls {

using Core::Decimal;

OptionalDecimalBox::OptionalDecimalBox(QWidget* parent) : QAbstractSpinBox(parent)
{
    setAccelerated(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    connect(lineEdit(), &QLineEdit::textEdited, this, &OptionalDecimalBox::OnTextEdited);
    connect(this, &QAbstractSpinBox::editingFinished, this, &OptionalDecimalBox::OnEditingFinished);
    // The cursor stays in front of the suffix, as in Qt's own spin boxes.
    connect(lineEdit(), &QLineEdit::cursorPositionChanged, this, [this](int, int position) {
        const QString text = lineEdit()->text();
        if (suffix_.isEmpty() || !text.endsWith(suffix_) || lineEdit()->hasSelectedText()) return;
        const int end = static_cast<int>(text.size() - suffix_.size());
        if (position > end) lineEdit()->setCursorPosition(end);
    });
}

QString OptionalDecimalBox::Shown(const Value& value) const
{
    if (!value) return QString();
    // Display only: the value itself keeps every decimal it has.
    QString shown = value->Round(shownDecimals_).ToPlainString();
    if (minimumDecimals_ > 0) {
        qsizetype point = shown.indexOf(QLatin1Char('.'));
        if (point < 0) {
            point = shown.size();
            shown += QLatin1Char('.');
        }
        const qsizetype decimals = shown.size() - point - 1;
        if (decimals < minimumDecimals_) shown += QString(minimumDecimals_ - decimals, QLatin1Char('0'));
    }
    return shown + suffix_;
}

QString OptionalDecimalBox::NumberText(const QString& text) const
{
    QString number = text.trimmed();
    const QString unit = suffix_.trimmed();
    if (!unit.isEmpty() && number.endsWith(unit)) number.chop(unit.size());
    return number.trimmed();
}

void OptionalDecimalBox::SetValue(const Value& value)
{
    const QString number = NumberText(lineEdit()->text());
    const Value typed = Decimal::Parse(number);
    value_ = value;
    const bool sameNumber = (!value && number.isEmpty()) || (value && typed && *typed == *value);
    if (!sameNumber) lineEdit()->setText(Shown(value));
}

void OptionalDecimalBox::SetRange(const Decimal& minimum, const Decimal& maximum)
{
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
}

void OptionalDecimalBox::SetFormat(const QString& format)
{
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    shownDecimals_ = point < 0 ? 0 : static_cast<int>(format.size() - point - 1);
    minimumDecimals_ = point < 0 ? 0 : static_cast<int>(format.mid(point + 1).count(QLatin1Char('0')));
}

void OptionalDecimalBox::SetShowButtons(bool show)
{
    setButtonSymbols(show ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
}

void OptionalDecimalBox::SetWholeNumbers(bool whole)
{
    whole_ = whole;
    if (whole) SetFormat(QStringLiteral("0"));
}

void OptionalDecimalBox::SetSuffix(const QString& suffix)
{
    suffix_ = suffix;
    lineEdit()->setText(Shown(value_));
}

QAbstractSpinBox::StepEnabled OptionalDecimalBox::stepEnabled() const
{
    if (isReadOnly() || !isEnabled()) return StepNone;
    StepEnabled enabled = StepNone;
    if (!value_ || *value_ < maximum_) enabled |= StepUpEnabled;
    if (!value_ || *value_ > minimum_) enabled |= StepDownEnabled;
    return enabled;
}

void OptionalDecimalBox::stepBy(int steps)
{
    Value current = value_;
    // Without tracking, a step goes on from what is typed and not yet passed on.
    if (!keyboardTracking())
        if (const Value typed = Decimal::Parse(NumberText(lineEdit()->text())))
            current = std::clamp(*typed, minimum_, maximum_);
    Decimal next = current.value_or(minimum_ > Decimal(0) ? minimum_ : Decimal(0));
    if (current) next = next + step_ * Decimal(steps);
    Commit(std::clamp(next, minimum_, maximum_), true);
}

QValidator::State OptionalDecimalBox::validate(QString& input, int&) const
{
    const QString number = NumberText(input);
    if (whole_) {
        static const QRegularExpression digits(QStringLiteral("^\\s*-?\\d*\\s*$"));
        if (!digits.match(number).hasMatch()) return QValidator::Invalid;
        if (!number.startsWith(QLatin1Char('-'))) return QValidator::Acceptable;
        if (minimum_ >= Decimal(0)) return QValidator::Invalid;
        return number.size() == 1 ? QValidator::Intermediate : QValidator::Acceptable;
    }
    static const QRegularExpression partial(QStringLiteral("^\\s*[-+]?\\d*\\.?\\d*\\s*$"));
    if (!partial.match(number).hasMatch()) return QValidator::Invalid;
    return QValidator::Acceptable;
}

void OptionalDecimalBox::fixup(QString& input) const
{
    input = Shown(value_);
}

void OptionalDecimalBox::OnTextEdited(const QString& text)
{
    if (!keyboardTracking()) return;
    const QString number = NumberText(text);
    if (number.isEmpty()) {
        Commit(std::nullopt, false);
        return;
    }
    const Value parsed = Decimal::Parse(number);
    if (!parsed) return;  // "-" or "." on the way to a number
    if (*parsed > maximum_) {
        Commit(maximum_, true);
        return;
    }
    if (*parsed < minimum_) {
        if (whole_) Commit(minimum_, true);
        return;  // a decimal is held until it grows valid or editing ends
    }
    Commit(parsed, false);
}

void OptionalDecimalBox::OnEditingFinished()
{
    const QString number = NumberText(lineEdit()->text());
    const Value typed = Decimal::Parse(number);
    if (!keyboardTracking()) {
        if (number.isEmpty())
            Commit(std::nullopt, true);
        else if (typed)
            Commit(std::clamp(*typed, minimum_, maximum_), true);
        else
            lineEdit()->setText(Shown(value_));
        return;
    }
    if ((typed && *typed < minimum_) || (value_ && *value_ < minimum_))
        Commit(minimum_, true);
    else
        lineEdit()->setText(Shown(value_));
}

void OptionalDecimalBox::Commit(const Value& value, bool rewriteText)
{
    if (rewriteText) lineEdit()->setText(Shown(value));
    const bool changed = value != value_;
    value_ = value;
    if (changed) emit ValueEdited(value_);
}

}  // namespace TarelBarcode::UI::Controls
