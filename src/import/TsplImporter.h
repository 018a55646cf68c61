#pragma once

#include "import/ImportNote.h"
#include "import/LineImporter.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace TarelBarcode::Core {

// Imports TSPL code; the objects of the first label become a new document.
class TsplImporter {
public:
    // A resolution of 0 or less fails at the first conversion; a dot value whose micrometres do not
    // fit 32 bits throws ArithmeticOverflowError.
    static ZplImportResult Import(const QByteArray& bytes, int32_t dpi, const QString& name,
                                  const CancellationToken& token = {});

    class Builder;
};

class TsplImporter::Builder : public LineImporter {
public:
    explicit Builder(int32_t dpi) : LineImporter(dpi, QStringLiteral("tspl")) {}

    void Run(const QString& text);
    void Apply(const QString& command, const QString& arguments);
    // A length with its unit (mm, dot, else inches) in micrometres.
    int32_t Length(const QString& text) const;
    static QString Unescape(const QString& token);

    bool Valid = false;
    bool Printed = false;
    bool Utf8 = false;  // CODEPAGE UTF-8: texts are UTF-8

private:
    void Text(const QStringList& tokens);
    void Barcode(const QStringList& tokens);
    void Pdf417(const QStringList& tokens);
    void Ellipse(int64_t x, int64_t y, int64_t width, int64_t height, int64_t thickness);
    QString Content(const QString& token) const;
};

}  // namespace TarelBarcode::Core
