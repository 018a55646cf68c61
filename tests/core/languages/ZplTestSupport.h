#pragma once

#include "core/barcodes/MonoBitmap.h"
#include "core/barcodes/SymbologyInfo.h"
#include "core/languages/CompileOptions.h"
#include "core/languages/ZplCompiler.h"
#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <utility>

namespace TarelBarcode::Core::Testing {

// A fixed clock so that every golden text stays the same.
inline PrintJob Job(PrintJobSettings s = {})
{
    s.FixedTime = QDateTime(QDate(2024, 3, 5), QTime(10, 30), QTimeZone::utc());
    return PrintJob(std::move(s));
}

inline PrintJob Quantity(int32_t n)
{
    PrintJobSettings s;
    s.Quantity = n;
    return Job(std::move(s));
}

inline CompileResult Compile(const LabelDocument& d, const PrintJob& job = Job(), const CompileOptions& options = {})
{
    return ZplCompiler().Compile(d, job, options);
}

// The object lines of a one-format text: what lies between the set-up and "^PQ".
inline QString Body(const QString& text)
{
    const QString mark = QStringLiteral("^LH0,0\n");
    const auto from = text.indexOf(mark);
    const auto to = text.indexOf(QStringLiteral("^PQ"));
    if (from < 0 || to < 0) return text;
    return text.mid(from + mark.size(), to - from - mark.size());
}

template <class T>
T& Add(LabelDocument& d, int32_t x = 0, int32_t y = 0, int32_t w = 0, int32_t h = 0)
{
    auto o = std::make_unique<T>();
    o->Name = QStringLiteral("obj%1").arg(d.Objects.size() + 1);
    o->X = x;
    o->Y = y;
    o->Width = w;
    o->Height = h;
    T& ref = *o;
    d.Objects.emplace_back(std::move(o));
    return ref;
}

inline bool Has(const CompileResult& r, WarningCode code)
{
    for (const auto& w : r.Warnings)
        if (w.Code == code) return true;
    return false;
}

// Draws every object as one 8 x 2 black block at the anchor.
class FakeRenderer : public IGraphicRenderer {
public:
    GraphicProblem Fail = GraphicProblem::None;
    mutable std::optional<QString> LastValue;

    std::optional<RenderedGraphic> Render(const LabelObject&, const LabelDocument&, const std::optional<QString>& value,
                                          int32_t, GraphicProblem& problem) const override
    {
        LastValue = value;
        if (Fail != GraphicProblem::None) {
            problem = Fail;
            return std::nullopt;
        }
        auto bitmap = std::make_shared<MonoBitmap>(8, 2);
        for (auto& b : bitmap->Data()) b = 0xFF;
        return RenderedGraphic{bitmap, 0, 0};
    }
    // Wraps nothing: every text keeps its own lines.
    QStringList Lines(const TextObject&, const QString& value, int32_t) const override
    {
        return TextWrap::Lines(value, 0, 0, {});
    }
    static const MonoBitmap& Block()
    {
        static const MonoBitmap b = [] {
            MonoBitmap m(8, 2);
            for (auto& x : m.Data()) x = 0xFF;
            return m;
        }();
        return b;
    }
};

}  // namespace TarelBarcode::Core::Testing
