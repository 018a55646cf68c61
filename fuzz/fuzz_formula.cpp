// A formula parsed and evaluated on a label with one typed variable: formula errors are results,
// only ValueException (values beyond range) may leave the evaluator.

#include "FuzzSupport.h"

#include "core/values/FormulaError.h"
#include "core/values/FormulaEvaluator.h"
#include "core/values/FormulaParser.h"

#include <QDateTime>
#include <QTimeZone>

using namespace TarelBarcode::Core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString formula = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    FormulaParser::References(formula);
    FormulaParser::LexPartial(formula);

    LabelDocument document;
    auto text = std::make_unique<KeyboardInputVariable>();
    text->Name = QStringLiteral("Texto");
    text->InitialValue = QStringLiteral("12.5");
    document.Variables.emplace_back(std::move(text));
    FormulaVariable variable;
    variable.Name = QStringLiteral("Formula");
    variable.Expression = formula;
    PrintJobSettings settings;
    settings.FixedTime = QDateTime(QDate(2024, 3, 5), QTime(10, 30), QTimeZone::utc());
    try {
        FormulaEvaluator::Evaluate(variable, document, PrintJob(settings), 0);
    } catch (const ValueException&) {}
    return 0;
}
