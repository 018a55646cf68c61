#pragma once

#include "data/DataTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace TarelBarcode::Data {

// The {Name} placeholders of a user's query. Nothing inside single quotes is a placeholder.
class SqlParameters {
public:
    // Distinct names in order of first appearance, case ignored.
    static QStringList Names(const std::optional<QString>& sql);
    // Each placeholder becomes marker(k), k counting the values so far; one value per occurrence,
    // empty for a name the map lacks.
    static std::pair<QString, QStringList> Bind(const QString& sql, const TextMap& values,
                                                const std::function<QString(int)>& marker);

    // A query from a label file may only read: one statement that begins with SELECT or WITH
    // (comments and a trailing semicolon allowed).
    static bool IsSingleSelect(const QString& sql);
};

}  // namespace TarelBarcode::Data
