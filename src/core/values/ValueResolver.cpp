#include "core/values/ValueResolver.h"

#include "core/barcodes/RfidData.h"
#include "core/values/FormulaParser.h"
#include "core/values/TextComparison.h"
#include "core/values/VariableEvaluator.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace TarelBarcode::Core {

namespace {

// Set while a tag's write plan is being built on this thread: a formula on the tag that names
// an RFID variable would otherwise build the same plan again, without end.
thread_local int rfidPlansBeingBuilt = 0;

struct PlanBuilding {
    PlanBuilding() { ++rfidPlansBeingBuilt; }
    ~PlanBuilding() { --rfidPlansBeingBuilt; }
    PlanBuilding(const PlanBuilding&) = delete;
    PlanBuilding& operator=(const PlanBuilding&) = delete;
};

}  // namespace

ResolvedValue ValueResolver::Resolve(const ValueSource& source, const LabelDocument& document, const PrintJob& job,
                                     int32_t labelIndex)
{
    try {
        switch (source.Kind) {
        case ValueSourceKind::Fixed:
            return {source.FixedValue.value_or(QString()), false, std::nullopt};
        case ValueSourceKind::Variable:
            break;
        }
        if (const Variable* variable = Find(document, source.VariableName)) {
            if (const auto* rfid = VariableAs<RfidVariable>(variable))
                return RfidValueOf(*rfid, document, job, labelIndex);
            return VariableEvaluator::Evaluate(*variable, document, job, labelIndex);
        }
        if (auto value = VariableEvaluator::Value(job, source.VariableName)) return {*value, false, std::nullopt};
        return {QString(), true, std::nullopt};
    } catch (const ValueException& e) {
        return {QString(), false, e.Error()};
    }
}

ResolvedValue ValueResolver::ResolveField(const DatabaseFieldVariable& variable, const TextMap& fields)
{
    try {
        ResolvedValue r;
        const auto it = fields.find(variable.FieldName);
        if (it == fields.end())
            r.Missing = true;
        else
            r.Text = it->second;
        r.Text = VariableEvaluator::ApplyOutput(variable.Output, VariableEvaluator::FormatField(variable, r.Text));
        return r;
    } catch (const ValueException& e) {
        return {QString(), false, e.Error()};
    }
}

const Variable* ValueResolver::Find(const LabelDocument& document, const std::optional<QString>& name)
{
    if (!name) return nullptr;
    return Find(document, *name);
}

const Variable* ValueResolver::Find(const LabelDocument& document, const QString& name)
{
    const auto& variables = document.Variables;
    // A label of thousands of variables (a stored format's fields) finds each by its case-folded
    // name, indexed once for as long as the list stays where it is. A hit is checked against the
    // variable itself and a miss searches them all, so an index left behind by an edit never
    // answers with a variable that doesn't bear the name.
    constexpr size_t few = 64;
    if (variables.size() >= few) {
        struct VariableIndex {
            const LabelDocument* Document = nullptr;
            const void* First = nullptr;
            size_t Count = 0;
            QHash<QString, size_t> ByName;
        };
        thread_local VariableIndex index;
        if (index.Document != &document || index.First != variables.data() || index.Count != variables.size()) {
            index.ByName.clear();
            index.ByName.reserve(static_cast<qsizetype>(variables.size()));
            // From the last, so that a name held twice finds its first, as the search does.
            for (size_t i = variables.size(); i-- > 0;)
                if (variables[i]) index.ByName.insert(variables[i]->Name.toCaseFolded(), i);
            index.Document = &document;
            index.First = variables.data();
            index.Count = variables.size();
        }
        const auto it = index.ByName.constFind(name.toCaseFolded());
        if (it != index.ByName.cend() && variables[*it] && SameName(variables[*it]->Name, name))
            return variables[*it].get();
    }
    for (const auto& variable : variables) {
        if (variable && SameName(variable->Name, name)) return variable.get();
    }
    return nullptr;
}

ResolvedValue ValueResolver::RfidValueOf(const RfidVariable& variable, const LabelDocument& document,
                                         const PrintJob& job, int32_t labelIndex)
{
    if (variable.Content == RfidValue::TidRead) return {SampleTid, false, std::nullopt};
    if (rfidPlansBeingBuilt > 0) return {};  // the tag never feeds itself
    PlanBuilding building;
    const RfidPlan plan = RfidData::Build(document.Rfid, [&](const ValueSource& source) -> QString {
        if (source.Kind == ValueSourceKind::Variable && VariableAs<RfidVariable>(Find(document, source.VariableName)))
            return QString();
        return Resolve(source, document, job, labelIndex).Text;
    });
    const std::optional<QString>& value = variable.Content == RfidValue::EpcUri ? plan.EpcUri : plan.EpcHex;
    if (!value) return {QString(), true, std::nullopt};
    return {*value, false, std::nullopt};
}

std::vector<const CounterVariable*> ValueResolver::CountersBehind(const LabelDocument& document,
                                                                  const std::optional<ValueSource>& source)
{
    if (!source) return {};
    return CountersBehind(document, std::vector<const ValueSource*>{&*source});
}

std::vector<const CounterVariable*> ValueResolver::CountersBehind(const LabelDocument& document,
                                                                  const std::vector<const ValueSource*>& sources)
{
    std::vector<const CounterVariable*> counters;
    // Most labels count nothing: no names to look up then, however many variables they hold.
    if (std::none_of(sources.begin(), sources.end(),
                     [](const ValueSource* s) { return s && s->Kind == ValueSourceKind::Variable; })
        || std::none_of(document.Variables.begin(), document.Variables.end(),
                        [](const auto& v) { return VariableAs<CounterVariable>(v.get()) != nullptr; }))
        return counters;
    // Depth first, in the order the names are met, with an explicit stack: chains of formulas
    // may be arbitrarily long. The names are looked up once for all the sources.
    QHash<QString, const Variable*> byName;  // case-folded name -> first variable of that name
    byName.reserve(static_cast<qsizetype>(document.Variables.size()));
    for (const auto& variable : document.Variables) {
        if (!variable) continue;
        const QString key = variable->Name.toCaseFolded();
        if (!byName.contains(key)) byName.insert(key, variable.get());
    }
    // A name reached before gave its counters already.
    QSet<QString> visited;
    for (const ValueSource* source : sources) {
        if (!source || source->Kind != ValueSourceKind::Variable) continue;
        std::vector<QString> pending{source->VariableName.value_or(QString())};
        while (!pending.empty()) {
            const QString name = pending.back().toCaseFolded();
            pending.pop_back();
            if (visited.contains(name)) continue;
            visited.insert(name);
            const Variable* variable = byName.value(name, nullptr);
            if (const auto* counter = VariableAs<CounterVariable>(variable)) {
                if (std::find(counters.begin(), counters.end(), counter) == counters.end()) counters.push_back(counter);
            } else if (const auto* formula = VariableAs<FormulaVariable>(variable)) {
                const QStringList references = FormulaParser::References(formula->Expression);
                for (auto it = references.rbegin(); it != references.rend(); ++it) pending.push_back(*it);
            }
        }
    }
    return counters;
}

bool ValueResolver::IsFormulaWithCounter(const LabelDocument& document, const std::optional<ValueSource>& source)
{
    if (!source || source->Kind != ValueSourceKind::Variable) return false;
    if (!VariableAs<FormulaVariable>(Find(document, source->VariableName))) return false;
    return !CountersBehind(document, source).empty();
}

}  // namespace TarelBarcode::Core
