#pragma once

#include "core/values/Decimal.h"

#include <QAbstractSpinBox>

#include <optional>

namespace TarelBarcode::UI::Controls {

// A numeric up-down box over an exact decimal that may be empty and may hold more decimals than it
// shows: a cleared box is no value, and "2.5" typed into a whole-number box stays 2.5. Values read
// and are typed in the invariant form ("." as decimal point). A typed value above the maximum is held
// at the maximum at once; one below the minimum is not passed on while it is typed and is held at
// the minimum when editing ends, so that typing "0.5" into a box starting at 0.01 is not cut at its
// first digit and "-5000" in a box starting at -1000 never reaches the object. A box of whole
// numbers takes digits only (and a minus sign where the range goes below zero), and holds a typed
// value inside its range at once. Without keyboard tracking nothing typed is passed on before
// editing ends, and then it is held inside the range.
class OptionalDecimalBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    using Value = std::optional<Core::Decimal>;

    explicit OptionalDecimalBox(QWidget* parent = nullptr);

    Value CurrentValue() const { return value_; }
    // Shows the value without announcing it; the typed text stays while it means the same number.
    void SetValue(const Value& value);

    void SetRange(const Core::Decimal& minimum, const Core::Decimal& maximum);
    Core::Decimal Minimum() const { return minimum_; }
    Core::Decimal Maximum() const { return maximum_; }
    void SetStep(const Core::Decimal& step) { step_ = step; }
    Core::Decimal Step() const { return step_; }
    // "0", "0.#", "0.##", "0.###": how many decimals a value shows at most; each "0" after the
    // point is a decimal always shown ("0.0#" shows 3 as "3.0" and 2.25 as "2.25").
    void SetFormat(const QString& format);
    int ShownDecimals() const { return shownDecimals_; }
    void SetShowButtons(bool show);
    void SetWholeNumbers(bool whole);
    bool WholeNumbers() const { return whole_; }
    // A unit such as " mm" shown after a value; typed with or without it.
    void SetSuffix(const QString& suffix);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

signals:
    // The user's edit: typing, clearing, stepping.
    void ValueEdited(const Value& value);

protected:
    StepEnabled stepEnabled() const override;

private:
    QString Shown(const Value& value) const;
    QString NumberText(const QString& text) const;
    void OnTextEdited(const QString& text);
    void OnEditingFinished();
    void Commit(const Value& value, bool rewriteText);

    Value value_;
    Core::Decimal minimum_ = Core::Decimal(0);
    Core::Decimal maximum_ = Core::Decimal(100);
    Core::Decimal step_ = Core::Decimal(1);
    int shownDecimals_ = 2;
    int minimumDecimals_ = 0;
    bool whole_ = false;
    QString suffix_;
};

}  // namespace TarelBarcode::UI::Controls
