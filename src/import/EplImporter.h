#pragma once

#include "import/ImportNote.h"
#include "import/LineImporter.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace TarelBarcode::Core {

// Imports EPL2 code; the objects of the first label become a new document.
class EplImporter {
public:
    // A resolution of 0 or less fails at the first conversion; a dot value whose micrometres do not
    // fit 32 bits throws ArithmeticOverflowError.
    static ZplImportResult Import(const QByteArray& bytes, int32_t dpi, const QString& name,
                                  const CancellationToken& token = {});

    class Builder;
};

class EplImporter::Builder : public LineImporter {
public:
    explicit Builder(int32_t dpi) : LineImporter(dpi, QStringLiteral("epl")) {}

    void Run(const QString& text);
    void Apply(const QString& line);
    static QString Unescape(const QString& token);

    bool Valid = false;
    bool Printed = false;
    int32_t WidthDots = 0;
    int32_t HeightDots = 0;

private:
    void Text(const QStringList& tokens);
    void Barcode(const QStringList& tokens);
    void Matrix(const QStringList& tokens);
};

}  // namespace TarelBarcode::Core
