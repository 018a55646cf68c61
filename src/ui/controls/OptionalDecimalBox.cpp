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
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
        const Value typed = Decimal::Parse(lineEdit()->text());
        if ((typed && *typed < minimum_) || (value_ && *value_ < minimum_))
            Commit(minimum_, true);
        else
            lineEdit()->setText(Shown(value_));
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
    return shown;
}

void OptionalDecimalBox::SetValue(const Value& value)
{
    const Value typed = Decimal::Parse(lineEdit()->text());
    value_ = value;
    const bool sameNumber = (!value && lineEdit()->text().trimmed().isEmpty()) || (value && typed && *typed == *value);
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
    Decimal next = value_.value_or(minimum_ > Decimal(0) ? minimum_ : Decimal(0));
    if (value_) next = next + step_ * Decimal(steps);
    Commit(std::clamp(next, minimum_, maximum_), true);
}

QValidator::State OptionalDecimalBox::validate(QString& input, int&) const
{
    if (whole_) {
        static const QRegularExpression digits(QStringLiteral("^\\s*-?\\d*\\s*$"));
        if (!digits.match(input).hasMatch()) return QValidator::Invalid;
        const QString trimmed = input.trimmed();
        if (!trimmed.startsWith(QLatin1Char('-'))) return QValidator::Acceptable;
        if (minimum_ >= Decimal(0)) return QValidator::Invalid;
        return trimmed.size() == 1 ? QValidator::Intermediate : QValidator::Acceptable;
    }
    static const QRegularExpression partial(QStringLiteral("^\\s*[-+]?\\d*\\.?\\d*\\s*$"));
    if (!partial.match(input).hasMatch()) return QValidator::Invalid;
    return QValidator::Acceptable;
}

void OptionalDecimalBox::fixup(QString& input) const
{
    input = Shown(value_);
}

void OptionalDecimalBox::OnTextEdited(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        Commit(std::nullopt, false);
        return;
    }
    const Value parsed = Decimal::Parse(text);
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

void OptionalDecimalBox::Commit(const Value& value, bool rewriteText)
{
    if (rewriteText) lineEdit()->setText(Shown(value));
    const bool changed = value != value_;
    value_ = value;
    if (changed) emit ValueEdited(value_);
}

}  // namespace TarelBarcode::UI::Controls
