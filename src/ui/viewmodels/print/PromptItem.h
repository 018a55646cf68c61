#pragma once

#include "core/model/Variables.h"
#include "ui/viewmodels/common/ObservableObject.h"

#include <QString>

#include <memory>

namespace TarelBarcode::UI::ViewModels {

// One value asked for at print time: a keyboard variable that prompts, or a counter's start.
// It keeps its own copy of the variable, so the rules it checks can't change under it.
class PromptItem : public ObservableObject {
    Q_OBJECT
public:
    PromptItem(QString name, QString label, const Core::Variable& variable, QString value, QObject* parent = nullptr);

    const QString& Name() const { return name_; }
    const QString& Label() const { return label_; }
    void SetLabel(const QString& label) { SetProperty(label_, label, &PromptItem::LabelChanged); }
    const Core::Variable& Variable() const { return *variable_; }
    bool IsCounter() const;
    const QString& Value() const { return value_; }
    void SetValue(const QString& value) { SetProperty(value_, value, &PromptItem::ValueChanged); }
    const QString& Error() const { return error_; }
    // Announces Error, then HasError.
    void SetError(const QString& error);
    bool HasError() const { return !error_.isEmpty(); }
    // The message for the current value in the current language; empty when it is valid.
    QString Validate() const;

private:
    QString name_, label_;
    std::unique_ptr<Core::Variable> variable_;
    QString value_, error_;
signals:
    void ErrorChanged();
    void HasErrorChanged();
    void LabelChanged();
    void ValueChanged();
};

}  // namespace TarelBarcode::UI::ViewModels
