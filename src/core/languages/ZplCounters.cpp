#include "core/barcodes/EpcEncoder.h"
#include "core/barcodes/RfidData.h"
#include "core/languages/ZplCompiler.h"
#include "core/values/ValueResolver.h"
#include "core/values/VariableEvaluator.h"

#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace TarelBarcode::Core {

namespace {

using CommandText::N;

int32_t RepetitionOf(const CounterVariable& c)
{
    return std::max(c.Repetition, 1);
}

const CounterVariable* CounterOf(const LabelDocument& d, const ValueSource& s)
{
    if (s.Kind != ValueSourceKind::Variable) return nullptr;
    return VariableAs<CounterVariable>(ValueResolver::Find(d, s.VariableName));
}

QString QuantityText(int32_t quantity, const std::vector<const CounterVariable*>& counters, bool printerCounting)
{
    if (!printerCounting || counters.empty()) return N(quantity);
    const int32_t r = RepetitionOf(*counters.front());
    return r < 2 ? N(quantity) : N(quantity) + QStringLiteral(",0,") + N(r) + QStringLiteral(",N");
}

}  // namespace

std::vector<const CounterVariable*> ZplCompiler::CountersInUse(const LabelDocument& document,
                                                               const std::vector<const LabelObject*>& objects)
{
    std::vector<const ValueSource*> sources = CompileTools::SourcesOf(objects);
    if (document.Rfid.Enabled) {
        sources.push_back(&document.Rfid.Epc.Source);
        sources.push_back(&document.Rfid.Epc.Serial);
        sources.push_back(&document.Rfid.User.Source);
    }
    return CompileTools::CountersIn(document, sources);
}

std::optional<QString> ZplCompiler::NativeCounterProblem(const LabelDocument& document, const PrintJob& job,
                                                         const std::vector<const CounterVariable*>& counters,
                                                         int32_t quantity)
{
    // The printer counts within one format only.
    if (quantity > MaxQuantity) return QStringLiteral("quantity");
    for (const auto* c : counters)
        if (RepetitionOf(*c) != RepetitionOf(*counters.front())) return QStringLiteral("repetition");
    for (const auto* c : counters) {
        if (c->Source == CounterSource::AlwaysComputer || c->IsGlobal()) return QStringLiteral("computer");
        if (c->Reset != CounterReset::Never) return QStringLiteral("limits");
        const int64_t first = VariableEvaluator::StartOf(*c, job);
        const int64_t last = VariableEvaluator::CounterValue(*c, first, std::max(quantity, 1) - 1);
        if (first < 0 || last < 0
            || VariableEvaluator::FormatCounter(*c, first).size() != VariableEvaluator::FormatCounter(*c, last).size())
            return QStringLiteral("length");
    }
    return std::nullopt;
}

std::optional<QString> ZplCompiler::Serialization(const Context& context, const ValueSource& source)
{
    if (!context.NativeCounters) return std::nullopt;
    const CounterVariable* counter = CounterOf(context.Document, source);
    if (!counter) return std::nullopt;
    const QString digits =
        VariableEvaluator::FormatCounter(*counter, VariableEvaluator::StartOf(*counter, context.Job));
    const QString mask = QString(counter->Output.Prefix.value_or(QString()).size(), u'%') + QString(digits.size(), u'd')
        + QString(counter->Output.Suffix.value_or(QString()).size(), u'%');
    int64_t increment = std::max(counter->Step, 1);
    if (counter->Direction == CounterDirection::Decrement) increment = -increment;
    return QStringLiteral("^SF") + mask + u',' + N(increment);
}

QString ZplCompiler::StoredPath(const FormatStorage& storage, const std::optional<QString>& documentName)
{
    QString letter = QStringLiteral("R");
    switch (storage.Memory) {
    case PrinterMemory::Flash:
        letter = QStringLiteral("E");
        break;
    case PrinterMemory::Card:
        letter = QStringLiteral("B");
        break;
    case PrinterMemory::Dram:
        break;
    }
    const QString source = storage.Name ? *storage.Name : documentName.value_or(QStringLiteral("TAREL"));
    QString name;
    // Character by character: a whole-string upper-casing would turn "ß" into "SS".
    for (const QChar original : source.normalized(QString::NormalizationForm_D)) {
        const QChar c = original.toUpper();
        if (name.size() == 16) break;
        if (c == u' ')
            name += u'_';
        else if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'_')
            name += c;
    }
    if (name.isEmpty()) name = QStringLiteral("TAREL");
    return letter + u':' + name + QStringLiteral(".ZPL");
}

CompileResult ZplCompiler::CompileStored(const LabelDocument& document, const PrintJob& job,
                                         const CompileOptions& options, const PrintLayout::Page& page, int32_t quantity,
                                         const std::vector<const CounterVariable*>& counters)
{
    const QString path = StoredPath(document.Storage, document.Name);
    const bool counting = !counters.empty() && quantity != 1;
    if (!counting || !NativeCounterProblem(document, job, counters, quantity)) {
        auto c = BuildStored(document, job, options, page, path, quantity, counters, counting);
        if (!c->NeedsComputerCount) return c->Result();
    }
    auto c = BuildStored(document, job, options, page, path, quantity, counters, false);
    for (const auto* counter : counters) c->Warn(WarningCode::CounterByComputer, nullptr, counter->Name);
    return c->Result();
}

std::unique_ptr<ZplCompiler::Context>
ZplCompiler::BuildStored(const LabelDocument& document, const PrintJob& job, const CompileOptions& options,
                         const PrintLayout::Page& page, const QString& path, int32_t quantity,
                         const std::vector<const CounterVariable*>& counters, bool printerCounting,
                         std::vector<Context::ValueSlot>* marks)
{
    auto c = std::make_unique<Context>(document, job, options);
    c->Slots = marks;
    c->StorageMode = true;
    c->NativeCounters = printerCounting;

    c->Output = QStringLiteral("^XA\n^DF") + path + QStringLiteral("^FS\n");
    WriteSetup(*c, page);
    c->LabelIndex = 0;
    WriteObjects(*c, page);
    c->Output += QStringLiteral("^XZ\n");
    c->StoredFormat = c->Output;

    c->Output.clear();
    WriteHeader(*c);
    QString recall = c->Output;
    const auto block = [&](const QString& quantityText) {
        return QStringLiteral("^XA\n^XF") + path + QStringLiteral("^FS\n") + c->RecallFields + QStringLiteral("^PQ")
            + quantityText + QStringLiteral("\n^XZ\n");
    };
    if (printerCounting) {
        recall += block(QuantityText(quantity, counters, printerCounting));
        c->Formats.push_back({recall.size(), quantity});
    } else {
        const int64_t batch = counters.empty() ? quantity : CompileTools::CounterBatch(counters);
        EachFormat(quantity, batch, [&](int32_t first, int64_t labels) {
            if (first > 0 && !counters.empty()) {
                // Only to refill the recall fields with this label's values.
                c->Output.clear();
                c->LabelIndex = first;
                WriteObjects(*c, page);
            }
            recall += block(N(labels));
            c->Formats.push_back({recall.size(), SaturatedCount(labels)});
        });
    }
    c->Output.clear();
    c->Recall = recall;
    return c;
}

std::optional<QString> ZplCompiler::AntennaParameter(const std::optional<QString>& antenna)
{
    if (!antenna) return std::nullopt;
    static const QRegularExpression form(QStringLiteral("\\A[A-Z][0-9]{1,2}\\z"));
    const QString text = antenna->trimmed().toUpper();
    if (!form.match(text).hasMatch()) return std::nullopt;
    return text;
}

void ZplCompiler::WriteRfid(Context& c)
{
    const RfidTag& tag = c.Document.Rfid;
    if (!tag.Enabled) return;
    if (c.Job.PrinterHasRfid() == false) {
        c.Warn(WarningCode::RfidPrinterWithoutRfid);
        return;
    }
    const RfidPlan plan = RfidData::Build(
        tag, [&](const ValueSource& s) { return ValueResolver::Resolve(s, c.Document, c.Job, c.LabelIndex).Text; });
    if (!plan.Problems.empty()) {
        for (const auto& key : plan.Problems) c.Warn(WarningCode::RfidInvalid, nullptr, key);
        return;
    }
    if (c.NativeCounters) {
        for (const ValueSource* s : {&tag.Epc.Source, &tag.Epc.Serial, &tag.User.Source})
            if (!ValueResolver::CountersBehind(c.Document, *s).empty()) c.NeedsComputerCount = true;
    }

    const RfidPrinterSettings& st = tag.Settings;
    QString position;
    if (st.ProgramPosition) {
        const int64_t p = *st.ProgramPosition;
        position = p >= 0 ? QStringLiteral("F") + N(std::min<int64_t>(p, 999))
                          : QStringLiteral("B") + N(std::min<int64_t>(-p, 30));
    }
    const QString tries = st.Tries ? N(std::clamp(*st.Tries, 1, 10)) : QString();
    QString handling;
    if (st.ErrorHandling) {
        switch (*st.ErrorHandling) {
        case RfidErrorHandling::None:
            handling = QStringLiteral("N");
            break;
        case RfidErrorHandling::Pause:
            handling = QStringLiteral("P");
            break;
        case RfidErrorHandling::Error:
            handling = QStringLiteral("E");
            break;
        }
    }
    c.Output += QStringLiteral("^RS8");
    if (!position.isEmpty() || !tries.isEmpty() || !handling.isEmpty())
        c.Output += u',' + position + QStringLiteral(",,") + tries + u',' + handling;
    c.Output += u'\n';

    // The antenna comes from the label file: only the form printers take reaches the code.
    const auto antenna = AntennaParameter(st.Antenna);
    if (st.ReadPower || st.WritePower || antenna) {
        const auto power = [](const std::optional<int32_t>& p) { return p ? N(std::clamp(*p, 0, 30)) : QString(); };
        c.Output += QStringLiteral("^RW") + power(st.ReadPower) + u',' + power(st.WritePower);
        if (antenna) c.Output += u',' + *antenna;
        c.Output += u'\n';
    }
    if (tag.Security.CurrentAccessCode && !tag.Security.CurrentAccessCode->isEmpty()) {
        const auto hex = EpcEncoder::NormalizeHex(*tag.Security.CurrentAccessCode);
        if (hex && hex->size() == 8) c.Output += QStringLiteral("^RFS,H,P^FD") + *hex + QStringLiteral("^FS\n");
    }
    if (plan.EpcHex) {
        c.Output += tag.EpcBits() == 96 ? QStringLiteral("^RFW,H") : QStringLiteral("^RFW,H,,,A");
        c.FieldData(&tag.Epc.Source, *plan.EpcHex, false, true);
        c.Output += QStringLiteral("^FS\n");
    }
    if (plan.UserHex) {
        c.Output +=
            QStringLiteral("^RFW,H,%1,%2,3").arg(std::max(tag.User.StartBlock, 0)).arg(plan.UserHex->size() / 2);
        c.FieldData(&tag.User.Source, *plan.UserHex, false, true);
        c.Output += QStringLiteral("^FS\n");
    }
    if (plan.AccessPassword || plan.KillPassword) {
        c.Output += QStringLiteral("^RFW,H,P^FD") + plan.AccessPassword.value_or(QString());
        if (plan.KillPassword) c.Output += u',' + *plan.KillPassword;
        c.Output += QStringLiteral("^FS\n");
    }
    const RfidSecurity& sec = tag.Security;
    if (sec.KillLock != RfidLockAction::Preserve || sec.AccessLock != RfidLockAction::Preserve
        || sec.EpcLock != RfidLockAction::Preserve || sec.UserLock != RfidLockAction::Preserve) {
        c.Output += QStringLiteral("^RLM,") + RfidData::LockLetter(sec.KillLock) + u','
            + RfidData::LockLetter(sec.AccessLock) + u',' + RfidData::LockLetter(sec.EpcLock) + u','
            + RfidData::LockLetter(sec.UserLock) + QStringLiteral("^FS\n");
    }
}

bool ZplCompiler::IsTidRead(const LabelDocument& document, const ValueSource& source)
{
    if (source.Kind != ValueSourceKind::Variable) return false;
    const auto* v = VariableAs<RfidVariable>(ValueResolver::Find(document, source.VariableName));
    return v && v->Content == RfidValue::TidRead;
}

void ZplCompiler::WriteTidRead(Context& context)
{
    context.Output += QStringLiteral("^FN9990^RFR,H,0,8,2^FS\n");
}

}  // namespace TarelBarcode::Core
