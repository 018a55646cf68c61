#pragma once

#include "core/import/LabelImporter.h"
#include "core/import/ZplImporter.h"
#include "core/model/LabelDocument.h"
#include "core/model/LabelObjects.h"
#include "core/model/Units.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace TarelBarcode::Core::Testing {

inline ZplImportResult Zpl(const QString& code, int32_t dpi = 203)
{
    return ZplImporter::Import(code.toLatin1(), dpi, QStringLiteral("Prueba"));
}

inline int32_t Um(int32_t dots, int32_t dpi = 203)
{
    return UnitConverter::FromDots(dots, dpi);
}

// The only object of a kind, failing the test when there is not exactly one.
template <class T>
const T* Only(const ZplImportResult& r)
{
    const T* found = nullptr;
    int count = 0;
    for (const auto& o : r.Document->Objects)
        if (const auto* t = ObjectAs<T>(o.get())) {
            found = t;
            ++count;
        }
    EXPECT_EQ(count, 1);
    return count == 1 ? found : nullptr;
}
// The document dies with a temporary result.
template <class T>
const T* Only(const ZplImportResult&&) = delete;

inline std::vector<ImportCode> Codes(const std::vector<ImportNote>& notes)
{
    std::vector<ImportCode> codes;
    for (const auto& n : notes) codes.push_back(n.Code);
    return codes;
}

// The note of that code, or null.
inline const ImportNote* NoteOf(const ZplImportResult& r, ImportCode code)
{
    for (const auto& n : r.Notes)
        if (n.Code == code) return &n;
    return nullptr;
}

inline QString VariableOf(const LabelObject* o)
{
    if (const auto* t = ObjectAs<TextObject>(o)) return t->Source.VariableName.value_or(QString());
    if (const auto* b = ObjectAs<BarcodeObject>(o)) return b->Source.VariableName.value_or(QString());
    return {};
}

inline QString FixedOf(const LabelObject* o)
{
    if (const auto* t = ObjectAs<TextObject>(o)) return t->Source.FixedValue.value_or(QString());
    if (const auto* b = ObjectAs<BarcodeObject>(o)) return b->Source.FixedValue.value_or(QString());
    return {};
}

}  // namespace TarelBarcode::Core::Testing
