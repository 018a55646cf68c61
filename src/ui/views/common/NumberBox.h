#pragma once

#include <QAbstractSpinBox>
#include <QString>

#include <optional>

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

}  // namespace TarelBarcode::UI::Views
