#pragma once

#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"

#include <QDateTime>

#include <memory>

namespace TarelBarcode::Core::Testing {

// 5 March 2024, 14:07:09 on the wall clock.
inline QDateTime FixedClock()
{
    return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::LocalTime);
}

inline PrintJob JobAt(const QDateTime& clock, TextMap values = {}, std::optional<TextMap> fields = std::nullopt)
{
    PrintJobSettings s;
    s.FixedTime = clock;
    s.Values = std::move(values);
    s.Fields = std::move(fields);
    return PrintJob(std::move(s));
}

inline PrintJob FixedJob(TextMap values = {}, std::optional<TextMap> fields = std::nullopt)
{
    return JobAt(FixedClock(), std::move(values), std::move(fields));
}

template <class T>
T& Add(LabelDocument& document, const QString& name)
{
    auto variable = std::make_unique<T>();
    variable->Name = name;
    T& ref = *variable;
    document.Variables.emplace_back(std::move(variable));
    return ref;
}

}  // namespace TarelBarcode::Core::Testing
