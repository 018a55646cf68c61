#pragma once

#include "data/DataTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace TarelBarcode::Data {

// The {Name} placeholders of a user's query. Nothing inside a string, a quoted name ("", ``, [])
// or a comment is a placeholder.
class SqlParameters {
public:
    // Distinct names in order of first appearance, case ignored.
    static QStringList Names(const std::optional<QString>& sql);
    // Each placeholder becomes marker(k), k counting the values so far; one value per occurrence,
    // empty for a name the map lacks.
    static std::pair<QString, QStringList> Bind(const QString& sql, const TextMap& values,
                                                const std::function<QString(int)>& marker);

    // A query from a label file runs as one statement only: one that begins with SELECT or WITH,
    // or a procedure call (EXEC, EXECUTE, CALL); comments and a trailing semicolon allowed.
    static bool IsSingleQuery(const QString& sql);
};

}  // namespace TarelBarcode::Data
