#pragma once

#include "core/languages/JobCompiler.h"
#include "core/languages/PrinterLanguages.h"
#include "core/model/LabelDocument.h"
#include "core/model/LabelObjects.h"
#include "core/model/Units.h"
#include "import/LabelImporter.h"
#include "import/ZplImporter.h"
#include "rendering/GraphicRenderer.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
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

inline PrintJob FixedJob()
{
    PrintJobSettings s;
    s.FixedTime = QDateTime(QDate(2026, 12, 15), QTime(10, 30), QTimeZone::utc());
    return PrintJob(std::move(s));
}

inline const CompileOptions& RendererOptions()
{
    static const CompileOptions options{std::make_shared<TarelBarcode::Rendering::GraphicRenderer>()};
    return options;
}

// A ZPL import, the label compiled back to ZPL and that imported again: every object keeps its
// kind, place, size, turn and data (failing the test where one does not).
struct ZplRoundTrip {
    ZplImportResult First;
    CompileResult Code;
    ZplImportResult Second;
};

inline ZplRoundTrip ZplThereAndBack(const QString& code)
{
    ZplRoundTrip trip;
    trip.First = Zpl(code);
    trip.Code = JobCompiler::Compile(*PrinterLanguages::Find(QStringLiteral("zpl")), *trip.First.Document, FixedJob(),
                                     RendererOptions());
    trip.Second = ZplImporter::Import(trip.Code.Data, trip.First.Document->Printer.Dpi, QStringLiteral("Prueba"));
    const auto& a = trip.First.Document->Objects;
    const auto& b = trip.Second.Document->Objects;
    EXPECT_EQ(a.size(), b.size()) << trip.Code.Text.toStdString();
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        SCOPED_TRACE(a[i]->Name.toStdString() + "\n" + trip.Code.Text.toStdString());
        EXPECT_EQ(a[i]->Kind(), b[i]->Kind());
        EXPECT_EQ(a[i]->X, b[i]->X);
        EXPECT_EQ(a[i]->Y, b[i]->Y);
        EXPECT_EQ(a[i]->Width, b[i]->Width);
        EXPECT_EQ(a[i]->Height, b[i]->Height);
        EXPECT_EQ(a[i]->Rotation, b[i]->Rotation);
        EXPECT_EQ(FixedOf(a[i].get()), FixedOf(b[i].get()));
    }
    return trip;
}

// A printer program read whole and what its result must hold.
struct ImportCase {
    const char* name;
    QByteArray code;
    std::function<void(const ZplImportResult&)> check;
};

// Reads each case's code with `import`, under the case's name: a valid result that passes its check.
template <class Import>
void CheckImports(std::span<const ImportCase> cases, Import import)
{
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ZplImportResult r = import(c.code);
        EXPECT_TRUE(r.IsValid());
        c.check(r);
    }
}

}  // namespace TarelBarcode::Core::Testing
