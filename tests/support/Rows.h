#pragma once

#include <QRegularExpression>
#include <QString>

#include <string>

namespace TarelBarcode::Testing {

// A table's rows run alone by name: TAREL_ROW=<regular expression> keeps the rows it matches, so a
// failing row can be run, and debugged, without the rest of its table.
inline bool RowPicked(const std::string& name)
{
    static const QRegularExpression pattern(qEnvironmentVariable("TAREL_ROW"));
    return pattern.pattern().isEmpty() || pattern.match(QString::fromStdString(name)).hasMatch();
}

}  // namespace TarelBarcode::Testing
