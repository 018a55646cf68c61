#pragma once

#include "core/model/EnumNames.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace TarelBarcode::Core {

TAREL_ENUM(ValueSourceKind, Fixed, Variable)

// A fresh identity: a GUID as 32 lower-case hexadecimal digits.
inline QString NewId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

// The value of a text, barcode or image object, an RFID field or a data filter.
struct ValueSource {
    ValueSourceKind Kind = ValueSourceKind::Fixed;
    std::optional<QString> FixedValue;
    std::optional<QString> VariableName;

    static ValueSource Fixed(const QString& text)
    {
        ValueSource s;
        s.FixedValue = text;
        return s;
    }
    static ValueSource Variable(const QString& name)
    {
        ValueSource s;
        s.Kind = ValueSourceKind::Variable;
        s.VariableName = name;
        return s;
    }
    bool operator==(const ValueSource&) const = default;
};

struct FontRef {
    bool IsPrinterFont = true;
    std::optional<QString> PrinterFontId = QStringLiteral("0");
    std::optional<QString> Family;
    double SizePoints = 10.0;
    // The largest size whose height in micrometres is still a model length.
    static constexpr double MaxPoints = 2147483647.0 * 72.0 / 25400.0;
    bool operator==(const FontRef&) const = default;
};

}  // namespace TarelBarcode::Core
