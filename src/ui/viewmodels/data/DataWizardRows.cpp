#include "ui/viewmodels/data/DataWizardRows.h"

#include "ui/localization/Texts.h"

#include <algorithm>

namespace TarelBarcode::UI::ViewModels {

using namespace Core;
using Localization::Texts;

std::optional<QString> MatchOrFirst(const QStringList& list, const std::optional<QString>& name)
{
    if (name) {
        for (const QString& entry : list)
            if (entry.compare(*name, Qt::CaseInsensitive) == 0) return entry;
    }
    if (list.isEmpty()) return std::nullopt;
    return list.first();
}

FilterRow::FilterRow(QStringList fields, QStringList variables, const DataFilter& filter, QObject* parent)
    : ObservableObject(parent),
      fields_(std::move(fields)),
      variables_(std::move(variables))
{
    field_ = MatchOrFirst(fields_, filter.Field);
    operatorIndex_ = static_cast<int>(filter.Operator);
    joinIndex_ = filter.Join == FilterJoin::Or ? 1 : 0;
    useVariable_ = filter.Value.Kind == ValueSourceKind::Variable;
    variable_ = MatchOrFirst(variables_, filter.Value.VariableName);
    fixedValue_ = filter.Value.FixedValue.value_or(QString());
}

void FilterRow::SetUseVariable(bool value)
{
    if (SetProperty(useVariable_, value, &FilterRow::UseVariableChanged)) Notify(&FilterRow::ValueKindIndexChanged);
}

QStringList FilterRow::Operators()
{
    const Texts& t = Texts::Current();
    return {QStringLiteral("="),
            QStringLiteral("≠"),
            QStringLiteral(">"),
            QStringLiteral("≥"),
            QStringLiteral("<"),
            QStringLiteral("≤"),
            t[QStringLiteral("DataOpContains")],
            t[QStringLiteral("DataOpStartsWith")]};
}

QStringList FilterRow::ValueKinds()
{
    const Texts& t = Texts::Current();
    return {t[QStringLiteral("PropFixedValue")], t[QStringLiteral("DataValueVariable")]};
}

QStringList FilterRow::JoinOptions()
{
    const Texts& t = Texts::Current();
    return {t[QStringLiteral("DataJoinAnd")], t[QStringLiteral("DataJoinOr")]};
}

DataFilter FilterRow::ToFilter() const
{
    DataFilter filter;
    filter.Join = joinIndex_ == 1 ? FilterJoin::Or : FilterJoin::And;
    filter.Field = field_.value_or(QString());
    filter.Operator = static_cast<DataFilterOperator>(std::clamp(operatorIndex_, 0, 7));
    filter.Value = useVariable_ && variable_ ? ValueSource::Variable(*variable_) : ValueSource::Fixed(fixedValue_);
    return filter;
}

SortRow::SortRow(QStringList fields, const DataSortKey& key, QObject* parent)
    : ObservableObject(parent),
      fields_(std::move(fields))
{
    field_ = MatchOrFirst(fields_, key.Field);
    directionIndex_ = key.Descending ? 1 : 0;
}

QStringList SortRow::DirectionOptions()
{
    const Texts& t = Texts::Current();
    return {t[QStringLiteral("DataAscending")], t[QStringLiteral("DataDescendingShort")]};
}

DataSortKey SortRow::ToKey() const
{
    return DataSortKey{field_.value_or(QString()), directionIndex_ == 1};
}

}  // namespace TarelBarcode::UI::ViewModels
