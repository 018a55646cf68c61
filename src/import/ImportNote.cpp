#include "import/ImportNote.h"

#include <QStringList>

namespace TarelBarcode::Core {

QString ImportNote::ToString() const
{
    return QStringLiteral("ImportNote { Code = ") + EnumName(Code) + QStringLiteral(", Argument = ")
        + Argument.value_or(QString()) + QStringLiteral(" }");
}

QString ZplImportResult::ToString() const
{
    QStringList notes;
    for (const ImportNote& n : Notes) notes << n.ToString();
    return QStringLiteral("ZplImportResult { Document = ") + (Document && Document->Name ? *Document->Name : QString())
        + QStringLiteral(", Notes = [") + notes.join(QStringLiteral(", ")) + QStringLiteral("], Formats = ")
        + QString::number(Formats) + QStringLiteral(", Error = ") + (Error ? Error->ToString() : QString())
        + QStringLiteral(", IsValid = ") + (IsValid() ? QStringLiteral("True") : QStringLiteral("False"))
        + QStringLiteral(" }");
}

}  // namespace TarelBarcode::Core
