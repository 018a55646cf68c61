#pragma once

#include "core/model/DataSourceBinding.h"
#include "ui/viewmodels/common/ObservableObject.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace TarelBarcode::UI::ViewModels {

// One column of the loaded table on the fields step.
class FieldChoice : public ObservableObject {
    Q_OBJECT
public:
    FieldChoice(QString name, QString sample, bool selected, QObject* parent = nullptr)
        : ObservableObject(parent),
          name_(std::move(name)),
          sample_(std::move(sample)),
          selected_(selected)
    {}
    const QString& Name() const { return name_; }
    const QString& Sample() const { return sample_; }
    bool IsSelected() const { return selected_; }
    void SetIsSelected(bool value) { SetProperty(selected_, value, &FieldChoice::IsSelectedChanged); }

signals:
    void IsSelectedChanged();

private:
    QString name_;
    QString sample_;
    bool selected_;
};

// One condition of the filter step.
class FilterRow : public ObservableObject {
    Q_OBJECT
public:
    FilterRow(QStringList fields, QStringList variables, const Core::DataFilter& filter, QObject* parent = nullptr);

    const QStringList& Fields() const { return fields_; }
    const QStringList& Variables() const { return variables_; }
    const std::optional<QString>& Field() const { return field_; }
    void SetField(std::optional<QString> value) { SetProperty(field_, std::move(value), &FilterRow::FieldChanged); }
    int OperatorIndex() const { return operatorIndex_; }
    void SetOperatorIndex(int value) { SetProperty(operatorIndex_, value, &FilterRow::OperatorIndexChanged); }
    int JoinIndex() const { return joinIndex_; }
    void SetJoinIndex(int value) { SetProperty(joinIndex_, value, &FilterRow::JoinIndexChanged); }
    bool IsFirst() const { return isFirst_; }
    void SetIsFirst(bool value) { SetProperty(isFirst_, value, &FilterRow::IsFirstChanged); }
    bool UseVariable() const { return useVariable_; }
    void SetUseVariable(bool value);
    int ValueKindIndex() const { return useVariable_ ? 1 : 0; }
    void SetValueKindIndex(int value) { SetUseVariable(value == 1); }
    const std::optional<QString>& Variable() const { return variable_; }
    void SetVariable(std::optional<QString> value)
    {
        SetProperty(variable_, std::move(value), &FilterRow::VariableChanged);
    }
    const QString& FixedValue() const { return fixedValue_; }
    void SetFixedValue(const QString& value) { SetProperty(fixedValue_, value, &FilterRow::FixedValueChanged); }

    static QStringList Operators();
    static QStringList ValueKinds();
    static QStringList JoinOptions();

    Core::DataFilter ToFilter() const;

signals:
    void FieldChanged();
    void FixedValueChanged();
    void IsFirstChanged();
    void JoinIndexChanged();
    void OperatorIndexChanged();
    void UseVariableChanged();
    void ValueKindIndexChanged();
    void VariableChanged();

private:
    QStringList fields_;
    QStringList variables_;
    std::optional<QString> field_;
    int operatorIndex_ = 0;
    int joinIndex_ = 0;
    bool isFirst_ = false;
    bool useVariable_ = false;
    std::optional<QString> variable_;
    QString fixedValue_;
};

// One sort key of the filter step.
class SortRow : public ObservableObject {
    Q_OBJECT
public:
    SortRow(QStringList fields, const Core::DataSortKey& key, QObject* parent = nullptr);

    const QStringList& Fields() const { return fields_; }
    const std::optional<QString>& Field() const { return field_; }
    void SetField(std::optional<QString> value) { SetProperty(field_, std::move(value), &SortRow::FieldChanged); }
    int DirectionIndex() const { return directionIndex_; }
    void SetDirectionIndex(int value) { SetProperty(directionIndex_, value, &SortRow::DirectionIndexChanged); }
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& value) { SetProperty(caption_, value, &SortRow::CaptionChanged); }

    static QStringList DirectionOptions();
    Core::DataSortKey ToKey() const;

signals:
    void CaptionChanged();
    void DirectionIndexChanged();
    void FieldChanged();

private:
    QStringList fields_;
    std::optional<QString> field_;
    int directionIndex_ = 0;
    QString caption_;
};

// First entry equal to the name ignoring case; else the first entry; none for an empty list.
std::optional<QString> MatchOrFirst(const QStringList& list, const std::optional<QString>& name);

}  // namespace TarelBarcode::UI::ViewModels
