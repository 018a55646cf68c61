// Formula variables that refer to each other, one a line: the last one is evaluated on a label
// holding all of them. The work is bounded by what the label holds (every formula is worked out
// at most once, so no more nodes are evaluated than the formulas have characters), no text
// longer than a printer field comes out, and only ValueException (values beyond range) may leave
// the evaluator.

#include "FuzzSupport.h"

#include "core/values/FormulaError.h"
#include "core/values/FormulaEvaluator.h"

#include <QDateTime>
#include <QTimeZone>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split(u'\n');
    if (lines.size() > 64) return -1;

    LabelDocument document;
    auto text = std::make_unique<KeyboardInputVariable>();
    text->Name = QStringLiteral("Texto");
    text->InitialValue = QStringLiteral("ab");
    document.Variables.emplace_back(std::move(text));
    document.LookupTables.push_back({QStringLiteral("T"), {{QStringLiteral("k"), QStringLiteral("valor")}}});
    qint64 characters = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        auto formula = std::make_unique<FormulaVariable>();
        formula->Name = QStringLiteral("F%1").arg(i);
        formula->Expression = lines[i];
        characters += lines[i].size() + 1;
        document.Variables.emplace_back(std::move(formula));
    }
    PrintJobSettings settings;
    settings.FixedTime = QDateTime(QDate(2024, 3, 5), QTime(10, 30), QTimeZone::utc());
    const PrintJob job(settings);
    const auto& last = *VariableAs<FormulaVariable>(document.Variables.back().get());
    int64_t nodes = 0;
    try {
        const ResolvedValue r = FormulaEvaluator::Evaluate(last, document, job, 0, &nodes);
        if (r.Text.size() > FormulaEvaluator::MaxText) Finding("a text longer than a printer field came out");
        if (r.Error && !r.Text.isEmpty()) Finding("an error with text");
    } catch (const ValueException&) {}
    if (nodes > characters) Finding("more nodes evaluated than the formulas have characters:", QString::number(nodes));
    return 0;
}
