#include "core/languages/RecordTemplate.h"
#include "core/languages/ZplCompiler.h"
#include "core/model/PrinterFonts.h"
#include "core/values/ValueResolver.h"

#include <algorithm>
#include <array>
#include <functional>

namespace TarelBarcode::Core {

namespace {

using Kind = ZplCompiler::Context::SlotKind;

bool IsSurrogate(char16_t u)
{
    return u >= 0xD800 && u < 0xE000;
}

// The ASCII characters a field takes as they stand: none that starts a command or an escape,
// no control character.
constexpr std::array<bool, 128> Plain = [] {
    std::array<bool, 128> plain{};
    for (char16_t u = 32; u < 128; ++u) plain[u] = u != u'^' && u != u'~' && u != u'_';
    return plain;
}();

// A printer-font text goes as "^FD" and the value: nothing to escape, one line, no right-to-left
// script (that goes as a drawing) and no character the printer's fonts lack (the compile warns of
// it). Pairs are left to the compile.
bool TakesText(const QString& value)
{
    bool beyondLatin = false;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u < 128) {
            if (!Plain[u]) return false;
        } else if (IsSurrogate(u)) {
            return false;
        } else if (u >= 0x0590) {
            beyondLatin = true;
        }
    }
    return !beyondLatin
        || (!CompileTools::HasRightToLeft(value) && PrinterFonts::HoldAll(value, QStringLiteral("zpl")));
}

// Inside a block a backslash is doubled.
bool TakesBlockText(const QString& value)
{
    return !value.contains(u'\\') && TakesText(value);
}

// Code 128 read by the printer in its automatic mode: printable ASCII, none of it an invocation
// code, a command or an escape.
bool TakesCode128(const QString& value)
{
    return !value.isEmpty() && std::all_of(value.begin(), value.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 127 && Plain[u] && u != u'>';
    });
}

bool (*TakesOf(Kind kind))(const QString&)
{
    switch (kind) {
    case Kind::Text:
        return TakesText;
    case Kind::BlockText:
        return TakesBlockText;
    case Kind::Code128:
        return TakesCode128;
    case Kind::Copies:
        return nullptr;
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<const RecordTemplate> ZplCompiler::TemplateFor(const LabelDocument& document, const PrintJob& pass,
                                                               const CompileOptions& options) const
{
    Parts* parts = PartsFor(document, pass, options);
    // Counters and tags change the code from label to label beyond a value's place.
    if (!parts || !pass.Fields() || document.Rfid.Enabled || !parts->Counters.empty()) return nullptr;
    if (std::max(pass.Quantity(), 1) > MaxQuantity) return nullptr;  // several formats
    std::vector<Context::ValueSlot> marks;
    const QString copies = QString::number(std::max(pass.Quantity(), 1));
    std::unique_ptr<Context> made;
    if (document.Storage.Enabled) {
        // Later labels recall the stored format: the code is the recall, its fields the slots.
        made = BuildStored(document, pass, options, parts->Page, StoredPath(document.Storage, document.Name),
                           std::max(pass.Quantity(), 1), parts->Counters, false, &marks);
    } else {
        made = std::make_unique<Context>(document, pass, options);
        made->Slots = &marks;
        WriteHeader(*made);
        WriteFormat(*made, parts->Page, 0, copies, std::max(pass.Quantity(), 1));
    }
    Context& c = *made;
    const QString& code = document.Storage.Enabled ? c.Recall : c.Output;
    if (document.Storage.Enabled) {
        // The recall fields sit before "^PQ", the copies and the end of the format.
        const QString tail = QStringLiteral("^PQ") + copies + QStringLiteral("\n^XZ\n");
        const qsizetype fields = code.size() - tail.size() - c.RecallFields.size();
        if (fields < 0 || !code.endsWith(tail)
            || QStringView(code).sliced(fields, c.RecallFields.size()) != c.RecallFields)
            return nullptr;
        for (auto& mark : marks) {
            mark.From += fields;
            mark.To += fields;
        }
        const qsizetype at = fields + c.RecallFields.size() + 3;
        marks.push_back({nullptr, Context::SlotKind::Copies, at, at + copies.size()});
    }
    // An object taken back leaves no code that could be cut into pieces.
    const bool takenBack = std::any_of(c.Warnings.begin(), c.Warnings.end(), [](const PrintWarning& w) {
        return w.Code == WarningCode::ObjectOutOfRange || w.Code == WarningCode::ObjectTooLarge;
    });
    if (takenBack || c.NeedsComputerCount) return nullptr;

    std::vector<QString> pieces;
    std::vector<RecordTemplate::Slot> fills;
    std::vector<const ValueSource*> marked;
    qsizetype at = 0;
    for (const auto& slot : marks) {
        if (slot.From < at) return nullptr;
        RecordTemplate::Slot fill;
        if (slot.Source) {
            fill.Field = VariableAs<DatabaseFieldVariable>(ValueResolver::Find(document, slot.Source->VariableName));
            if (!fill.Field) return nullptr;
            fill.Takes = TakesOf(slot.Kind);
            marked.push_back(slot.Source);
        } else {
            fill.MostCopies = MaxQuantity;
        }
        pieces.push_back(code.mid(at, slot.From - at));
        fills.push_back(fill);
        at = slot.To;
    }
    pieces.push_back(code.mid(at));
    if (fills.size() != marked.size() + 1) return nullptr;  // the copies, once
    // Every object with a variable behind it is one slot: any other writes what a slot can't hold.
    std::vector<const ValueSource*> variable;
    for (const LabelObject* o : parts->Page.Objects)
        if (o && !CompileTools::IsFixed(*o)) variable.push_back(PrintedSource(*o));
    std::sort(variable.begin(), variable.end(), std::less<>());
    std::sort(marked.begin(), marked.end(), std::less<>());
    if (variable != marked) return nullptr;

    PrintRecord sample;
    sample.Fields = *pass.Fields();
    sample.Copies = pass.Quantity();
    return RecordTemplate::Make(std::move(pieces), std::move(fills), c.Warnings, sample, code,
                                document.Storage.Enabled);
}

}  // namespace TarelBarcode::Core
