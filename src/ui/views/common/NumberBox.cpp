#include "ui/views/common/NumberBox.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace TarelBarcode::UI::Views {

NumberBox::NumberBox(double minimum, double maximum, bool spinButtons, QWidget* parent)
    : QAbstractSpinBox(parent),
      minimum_(minimum),
      maximum_(maximum)
{
    setButtonSymbols(spinButtons ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
    setKeyboardTracking(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    connect(lineEdit(), &QLineEdit::textEdited, this, &NumberBox::OnTextEdited);
}

QString NumberBox::Show(OptionalNumber value)
{
    return value ? QString::number(static_cast<qlonglong>(std::trunc(*value))) : QString();
}

void NumberBox::SetValue(OptionalNumber value)
{
    if (value) value = std::clamp(std::trunc(*value), minimum_, maximum_);
    value_ = value;
    const QSignalBlocker block(lineEdit());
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
    if (held != number) {
        const QSignalBlocker block(lineEdit());
        lineEdit()->setText(Show(held));
    }
    emit ValueEdited(value_);
}

void NumberBox::stepBy(int steps)
{
    const double from = value_.value_or(std::clamp(0.0, minimum_, maximum_));
    SetValue(from + steps);
    emit ValueEdited(value_);
}

QAbstractSpinBox::StepEnabled NumberBox::stepEnabled() const
{
    if (isReadOnly() || !isEnabled()) return StepNone;
    StepEnabled enabled = StepNone;
    if (!value_ || *value_ < maximum_) enabled |= StepUpEnabled;
    if (!value_ || *value_ > minimum_) enabled |= StepDownEnabled;
    return enabled;
}

QValidator::State NumberBox::validate(QString& input, int&) const
{
    static const QRegularExpression whole(QStringLiteral("^\\s*-?\\d*\\s*$"));
    if (!whole.match(input).hasMatch()) return QValidator::Invalid;
    const QString trimmed = input.trimmed();
    if (trimmed.isEmpty()) return QValidator::Acceptable;
    if (trimmed == QLatin1String("-")) return minimum_ < 0 ? QValidator::Intermediate : QValidator::Invalid;
    if (minimum_ >= 0 && trimmed.startsWith(QLatin1Char('-'))) return QValidator::Invalid;
    return QValidator::Acceptable;
}

void NumberBox::fixup(QString& input) const
{
    if (input.trimmed() == QLatin1String("-")) input.clear();
}

}  // namespace TarelBarcode::UI::Views
