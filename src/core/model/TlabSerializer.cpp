/*
 * Turns a label document into JSON bytes and back. The same Visit functions serve both directions,
 * since they are templates over the writer and the reader, and tables indexed by kind link each
 * concrete type to its "$type" name. Reading runs in a fixed order: parse, check the schema
 * version, migrate the raw tree, fill the document, then check the variables' lengths. Failures to
 * parse, to fit the contract or to pass these checks leave as TlabFormatException, while
 * cancellation keeps its own exception.
 */
#include "core/model/TlabSerializer.h"

#include "core/model/FieldLengths.h"
#include "core/model/LabelFileFields.h"

#include <algorithm>

namespace TarelBarcode::Core {

namespace {

// The token of the read running on this thread: the reader of each object is reached through the
// JSON library, which has no way to hand it on.
thread_local const CancellationToken* reading = nullptr;

// Installs a token for the current scope and puts the former one back on the way out, also when an
// exception ends the read. Saving the former pointer lets reads nest on one thread. Only the
// address is kept, so the token has to outlive this object, and copying is barred because a second
// destructor would restore the pointer again.
struct Reading {
    explicit Reading(const CancellationToken& token) : previous(reading) { reading = &token; }
    ~Reading() { reading = previous; }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    const CancellationToken* previous;
};

// --- label objects ---

template <class V>
void VisitObjectBase(V& v, LabelObject& o)
{
    // The strings here and in the other Visit functions are the member names in the file. Renaming
    // one changes the format for both directions at once, so existing files would need a migration
    // step.
    v("id", o.Id);
    v("name", o.Name);
    v("description", o.Description);
    v("x", o.X);
    v("y", o.Y);
    v("width", o.Width);
    v("height", o.Height);
    v("rotation", o.Rotation);
    v("anchor", o.Anchor);
    v("locked", o.Locked);
    v("notPrintable", o.NotPrintable);
    v("visible", o.Visible);
}

// Shared by the rectangle and the ellipse; it ends with the base members, so their own VisitKind
// must not visit those again.
template <class V>
void VisitShape(V& v, ShapeObject& s)
{
    v("outlineStyle", s.OutlineStyle);
    v("outlineThickness", s.OutlineThickness);
    v.Nullable("outlineColor", s.OutlineColor);
    v("fill", s.Fill);
    v.Nullable("fillColor", s.FillColor);
    v("printOptimization", s.PrintOptimization);
    VisitObjectBase(v, s);
}

// The VisitKind overloads are picked by the static type of the second argument, which Entry sets
// with its cast. A new kind needs an overload here, a row in its table and a value at the same
// place in the kind enumeration. A member left out of its overload is neither saved nor loaded.
template <class V>
void VisitKind(V& v, TextObject& t)
{
    v("source", t.Source);
    v("font", t.Font);
    v("bold", t.Bold);
    v("italic", t.Italic);
    v("underline", t.Underline);
    v("strikeout", t.Strikeout);
    v.Nullable("color", t.Color);
    v("widthScale", t.WidthScale);
    v("alignment", t.Alignment);
    v("lineSpacing", t.LineSpacing);
    v("wrapLines", t.WrapLines);
    v("cutsOverflow", t.CutsOverflow);
    v("characterSpacing", t.CharacterSpacing);
    v("inverse", t.Inverse);
    v("rightToLeft", t.RightToLeft);
    v("printOptimization", t.PrintOptimization);
    VisitObjectBase(v, t);
}

template <class V>
void VisitKind(V& v, BarcodeObject& b)
{
    v("source", b.Source);
    v("symbology", b.Symbology);
    v("xDimension", b.XDimension);
    v("barHeight", b.BarHeight);
    v("wideToNarrowRatio", b.WideToNarrowRatio);
    v("rowHeight", b.RowHeight);
    v.Nullable("color", b.Color);
    v.Nullable("checkDigit", b.CheckDigit);
    v.Nullable("humanReadable", b.HumanReadable);
    v.Nullable("bearerBar", b.BearerBar);
    v("quietZone", b.QuietZone);
    v("details", b.Details);
    v("printOptimization", b.PrintOptimization);
    VisitObjectBase(v, b);
}

template <class V>
void VisitKind(V& v, ImageObject& i)
{
    v("source", i.Source);
    v("resourceId", i.ResourceId);
    v("filePath", i.FilePath);
    v("dithering", i.Dithering);
    v("threshold", i.Threshold);
    v("resizeMode", i.ResizeMode);
    v("brightness", i.Brightness);
    v("contrast", i.Contrast);
    v("invert", i.Invert);
    VisitObjectBase(v, i);
}

template <class V>
void VisitKind(V& v, RectangleObject& r)
{
    v("cornerRadius", r.CornerRadius);
    VisitShape(v, r);
}

template <class V>
void VisitKind(V& v, EllipseObject& e)
{
    VisitShape(v, e);
}

template <class V>
void VisitKind(V& v, LineObject& l)
{
    v("thickness", l.Thickness);
    v("style", l.Style);
    v.Nullable("color", l.Color);
    v("printOptimization", l.PrintOptimization);
    VisitObjectBase(v, l);
}

template <class V>
void VisitKind(V& v, InverseObject& i)
{
    VisitObjectBase(v, i);
}

template <class V>
void VisitKind(V& v, GroupObject& g)
{
    // The children are label objects of any kind, groups included, so each one passes through
    // ToJson or FromJson for LabelObject again and the tree nests as deep as the groups do.
    v("children", g.Children);
    VisitObjectBase(v, g);
}

// --- variables ---

template <class V>
void VisitVariableBase(V& v, Variable& var)
{
    v("name", var.Name);
    v("description", var.Description);
    v("output", var.Output);
}

template <class V>
void VisitKind(V& v, KeyboardInputVariable& k)
{
    v("dataType", k.DataType);
    v("initialValue", k.InitialValue);
    v("promptAtPrint", k.PromptAtPrint);
    v("promptText", k.PromptText);
    v("required", k.Required);
    v("input", k.Input);
    VisitVariableBase(v, k);
}

template <class V>
void VisitKind(V& v, CurrentDateVariable& d)
{
    v("offsetDays", d.OffsetDays);
    v("offsetMonths", d.OffsetMonths);
    v("offsetYears", d.OffsetYears);
    VisitVariableBase(v, d);
}

template <class V>
void VisitKind(V& v, CurrentTimeVariable& t)
{
    v("offsetHours", t.OffsetHours);
    v("offsetMinutes", t.OffsetMinutes);
    VisitVariableBase(v, t);
}

template <class V>
void VisitKind(V& v, CounterVariable& c)
{
    v("direction", c.Direction);
    v("initialValue", c.InitialValue);
    v("step", c.Step);
    v("repetition", c.Repetition);
    v("fixedLength", c.FixedLength);
    v("minimum", c.Minimum);
    v("maximum", c.Maximum);
    v("reset", c.Reset);
    v("resetVariableName", c.ResetVariableName);
    v("rememberLastValue", c.RememberLastValue);
    v("source", c.Source);
    v("globalName", c.GlobalName);
    VisitVariableBase(v, c);
}

template <class V>
void VisitKind(V& v, DatabaseFieldVariable& d)
{
    v("fieldName", d.FieldName);
    v("sampleValue", d.SampleValue);
    VisitVariableBase(v, d);
}

template <class V>
void VisitKind(V& v, RfidVariable& r)
{
    v("content", r.Content);
    VisitVariableBase(v, r);
}

template <class V>
void VisitKind(V& v, FormulaVariable& f)
{
    v("expression", f.Expression);
    VisitVariableBase(v, f);
}

// --- barcode details ---

template <class V>
void VisitKind(V& v, Code128Details& d)
{
    v("subset", d.Subset);
}
template <class V>
void VisitKind(V& v, QrCodeDetails& d)
{
    v("model", d.Model);
    v("errorCorrection", d.ErrorCorrection);
    v("version", d.Version);
}
template <class V>
void VisitKind(V& v, DataMatrixDetails& d)
{
    v("shape", d.Shape);
    v("rows", d.Rows);
    v("columns", d.Columns);
}
template <class V>
void VisitKind(V& v, Pdf417Details& d)
{
    v("securityLevel", d.SecurityLevel);
    v("columns", d.Columns);
    v("rows", d.Rows);
    v("truncated", d.Truncated);
}
template <class V>
void VisitKind(V& v, MicroPdf417Details& d)
{
    v("mode", d.Mode);
}
template <class V>
void VisitKind(V& v, AztecDetails& d)
{
    v("errorCorrection", d.ErrorCorrection);
    v("symbolSize", d.SymbolSize);
}
template <class V>
void VisitKind(V& v, MaxiCodeDetails& d)
{
    v("mode", d.Mode);
}
template <class V>
void VisitKind(V& v, DataBarDetails& d)
{
    v("segmentsPerRow", d.SegmentsPerRow);
}

// One row per concrete kind: its discriminator and how to make and walk it.
template <class Base>
struct KindEntry {
    // Compared with the file's "$type" when reading and written as it when saving, so a changed
    // discriminator makes existing files unreadable.
    const char* Discriminator;
    std::unique_ptr<Base> (*Make)();
    void (*Write)(JsonWriter&, Base&);
    void (*Read)(JsonReader&, Base&);
};

// Builds the row for one concrete type. The lambdas capture nothing, which is what lets them
// become plain function pointers. The casts are unchecked: they hold only if Write and Read get an
// object of type T, as made by this same row's Make or found through its Kind().
template <class Base, class T>
KindEntry<Base> Entry(const char* discriminator)
{
    return {discriminator, [] { return std::unique_ptr<Base>(std::make_unique<T>()); },
            [](JsonWriter& w, Base& b) { VisitKind(w, static_cast<T&>(b)); },
            [](JsonReader& r, Base& b) { VisitKind(r, static_cast<T&>(b)); }};
}

// One row per kind, in the order of the kind enumeration, so a kind's value is its row.
template <class Kind, class Base, class... Rows>
std::array<KindEntry<Base>, sizeof...(Rows)> KindTable(Rows... rows)
{
    // This catches a missing or surplus row but not a swapped one: two rows in the wrong order
    // still compile, and WritePolymorphic would then cast an object to the wrong type.
    static_assert(sizeof...(Rows) == EnumSize<Kind>, "one row per kind");
    return {rows...};
}

const auto& ObjectKinds()
{
    // Built once, on the first call, and only read afterwards; initialising a local static is
    // thread-safe, so threads may make that first call together.
    static const auto kinds = KindTable<ObjectKind, LabelObject>(
        Entry<LabelObject, TextObject>("text"), Entry<LabelObject, BarcodeObject>("barcode"),
        Entry<LabelObject, ImageObject>("image"), Entry<LabelObject, RectangleObject>("rectangle"),
        Entry<LabelObject, EllipseObject>("ellipse"), Entry<LabelObject, LineObject>("line"),
        Entry<LabelObject, InverseObject>("inverse"), Entry<LabelObject, GroupObject>("group"));
    return kinds;
}

const auto& VariableKinds()
{
    static const auto kinds = KindTable<VariableKind, Variable>(
        Entry<Variable, KeyboardInputVariable>("keyboard"), Entry<Variable, CurrentDateVariable>("date"),
        Entry<Variable, CurrentTimeVariable>("time"), Entry<Variable, CounterVariable>("counter"),
        Entry<Variable, DatabaseFieldVariable>("dbField"), Entry<Variable, RfidVariable>("rfid"),
        Entry<Variable, FormulaVariable>("formula"));
    return kinds;
}

const auto& DetailsKinds()
{
    static const auto kinds = KindTable<BarcodeDetailsKind, BarcodeDetails>(
        Entry<BarcodeDetails, Code128Details>("code128"), Entry<BarcodeDetails, QrCodeDetails>("qr"),
        Entry<BarcodeDetails, DataMatrixDetails>("datamatrix"), Entry<BarcodeDetails, Pdf417Details>("pdf417"),
        Entry<BarcodeDetails, MicroPdf417Details>("micropdf417"), Entry<BarcodeDetails, AztecDetails>("aztec"),
        Entry<BarcodeDetails, MaxiCodeDetails>("maxicode"), Entry<BarcodeDetails, DataBarDetails>("databar"));
    return kinds;
}

// Picks the row by the value's kind, as an index into the table. The value comes in as a non-const
// reference because the Visit functions shared with reading take their objects that way; writing
// has no need to change it.
template <class Base, size_t N>
Json WritePolymorphic(const std::array<KindEntry<Base>, N>& kinds, Base& value)
{
    const auto& entry = kinds.at(static_cast<size_t>(value.Kind()));
    JsonWriter w;
    w.Type(entry.Discriminator);
    entry.Write(w, value);
    // A member of a local isn't moved out on return by itself, so without std::move the whole JSON
    // subtree would be copied at every nesting level.
    return std::move(w.out);
}

// Finds the row by name instead of by index, makes a default object and lets the reader fill it
// from the same JSON object that holds "$type". The path grows with the nesting, so that a failure
// names the place in the file. The code relies on ContractFailure not returning: the lines after
// each check use what was checked, and the last call ends the function without a value.
template <class Base, size_t N>
std::unique_ptr<Base> ReadPolymorphic(const std::array<KindEntry<Base>, N>& kinds, const Json& j,
                                      const std::string& path)
{
    if (!j.is_object()) ContractFailure(path, "expected an object");
    const auto type = j.find("$type");
    if (type == j.end()) ContractFailure(path, "the entry has no \"$type\" member, so its kind is unknown");
    if (!type->is_string()) ContractFailure(path + ".$type", "expected a text");
    const std::string& name = type->get_ref<const std::string&>();
    for (const auto& entry : kinds) {
        if (name == entry.Discriminator) {
            auto value = entry.Make();
            JsonReader r(j, path);
            entry.Read(r, *value);
            return value;
        }
    }
    ContractFailure(path + ".$type", "the kind '" + name + "' is not known");
}

Json ReadRoot(const char* data, qsizetype size, const CancellationToken& token)
{
    try {
        return ParseJson(data, data + size, TlabSerializer::MaxDepth, token);
    } catch (const OperationCanceledException&) {
        // Passed on unchanged, so that a caller can tell a stopped read from a malformed file; the
        // handler below turns the other standard exceptions into InvalidFormat and keeps the
        // original as the cause.
        throw;
    } catch (const std::exception& e) {
        throw TlabFormatException(TlabError::InvalidFormat, QString::fromUtf8(e.what()), std::current_exception());
    }
}

int32_t ReadSchemaVersion(const Json& root)
{
    const auto it = root.find("schemaVersion");
    // A version written as a text or as 2.0 is refused like an absent one, since only JSON
    // integers pass.
    if (it == root.end() || !it->is_number_integer()) throw TlabFormatException(TlabError::MissingSchemaVersion);
    // An unsigned number is capped before the cast: 18446744073709551615 becomes INT64_MAX and
    // fails the range test below, where a bare cast would have wrapped it to -1.
    const int64_t version = it->is_number_unsigned()
        ? static_cast<int64_t>(std::min<uint64_t>(it->get<uint64_t>(), INT64_MAX))
        : it->get<int64_t>();
    // Zero, negative numbers and those above INT32_MAX end here; 3 passes, and Deserialize then
    // reports it as newer. From here on the version is at least 1, which Migrate needs for its
    // index v - 1.
    if (version <= 0 || version > INT32_MAX) throw TlabFormatException(TlabError::MissingSchemaVersion);
    return static_cast<int32_t>(version);
}

// Version 1 printed a text's width scale held to 50 to 200 per cent, whatever the file said.
void HoldWidthScales(Json& objects)
{
    // Entries of an unexpected shape are skipped rather than refused, because the typed read that
    // follows the migration reports them with their path.
    if (!objects.is_array()) return;
    for (Json& o : objects) {
        if (!o.is_object()) continue;
        // Groups are entered before the type test, since a group is no text itself but may hold
        // some at any depth.
        if (const auto children = o.find("children"); children != o.end()) HoldWidthScales(*children);
        const auto type = o.find("$type");
        const auto scale = o.find("widthScale");
        // Only a text with a numeric scale is changed: 30 becomes 50, 250 becomes 200 and 120
        // stays. A text without the member is left without it.
        if (type == o.end() || *type != "text" || scale == o.end() || !scale->is_number()) continue;
        *scale = std::clamp(scale->get<double>(), 50.0, 200.0);
    }
}

// Works on the raw tree, before any model object exists, so a migration doesn't depend on how the
// model types look today.
void FromVersion1(Json& root)
{
    if (const auto objects = root.find("objects"); objects != root.end()) HoldWidthScales(*objects);
}

// Each step takes the tree from version v to v + 1.
void Migrate(Json& root, int32_t version)
{
    using Step = void (*)(Json&);
    static const std::vector<Step> steps{FromVersion1};  // steps[v - 1] migrates v to v + 1
    // A version 1 file runs steps[0] once and is then at version 2; a version 2 file runs no step.
    for (int32_t v = version; v < TlabSerializer::CurrentSchemaVersion; ++v) {
        // Raising CurrentSchemaVersion without adding a step leads here for older files, instead
        // of to an index past the end of the list.
        if (v - 1 >= static_cast<int32_t>(steps.size()))
            throw TlabFormatException(TlabError::InvalidFormat, QStringLiteral("No migration from v%1").arg(v));
        steps[static_cast<size_t>(v - 1)](root);
    }
    // The tree must carry the version it now conforms to, because the document is filled from it
    // afterwards.
    root["schemaVersion"] = TlabSerializer::CurrentSchemaVersion;
}

}  // namespace

Json ToJson(const ClonePtr<LabelObject>& object)
{
    return WritePolymorphic(ObjectKinds(), *object);
}

void FromJson(const Json& j, ClonePtr<LabelObject>& object, const std::string& path)
{
    // Checked once per label object, nested ones included, so a large file stops soon after a
    // cancellation. The pointer is null outside Deserialize, and objects are then read without a
    // token.
    if (reading) reading->ThrowIfCancellationRequested();
    if (j.is_null()) ContractFailure(path, "an object entry can't be null");
    object = ReadPolymorphic(ObjectKinds(), j, path);
}

Json ToJson(const ClonePtr<Variable>& variable)
{
    return WritePolymorphic(VariableKinds(), *variable);
}

void FromJson(const Json& j, ClonePtr<Variable>& variable, const std::string& path)
{
    if (j.is_null()) ContractFailure(path, "a variable entry can't be null");
    variable = ReadPolymorphic(VariableKinds(), j, path);
}

Json ToJson(const ClonePtr<BarcodeDetails>& details)
{
    return WritePolymorphic(DetailsKinds(), *details);
}

void FromJson(const Json& j, ClonePtr<BarcodeDetails>& details, const std::string& path)
{
    // Null is a valid value here, unlike for objects and variables, and clears any details the
    // barcode held before.
    if (j.is_null()) {
        details.reset();
        return;
    }
    details = ReadPolymorphic(DetailsKinds(), j, path);
}

// The base class is initialised first, so the message is built from detail while it is still
// intact; only after that is it moved into detail_.
TlabFormatException::TlabFormatException(TlabError error, std::optional<QString> detail, std::exception_ptr cause)
    : std::runtime_error((detail ? EnumName(error) + QStringLiteral(": ") + *detail : EnumName(error)).toStdString()),
      error_(error),
      detail_(std::move(detail)),
      cause_(std::move(cause))
{}

QByteArray TlabSerializer::Serialize(const LabelDocument& document)
{
    // The file names the schema it is written in, whatever the document was read from.
    Json root = ToJson(document);
    root["schemaVersion"] = CurrentSchemaVersion;
    return QByteArray::fromStdString(DumpJson(root));
}

LabelDocument TlabSerializer::Deserialize(const QByteArray& bytes, const CancellationToken& token)
{
    return Deserialize(bytes.constData(), bytes.size(), token);
}

LabelDocument TlabSerializer::Deserialize(const char* data, qsizetype size, const CancellationToken& token)
{
    // It needs a name: an unnamed temporary would be destroyed at the end of this statement, and
    // the objects would be read without the token.
    const Reading reading(token);
    Json root = ReadRoot(data, size, token);
    // Valid JSON can still be an array or a bare number, which has no members to look up.
    if (!root.is_object()) throw TlabFormatException(TlabError::InvalidFormat);
    const int32_t version = ReadSchemaVersion(root);
    // This has to come before Migrate, whose loop would do nothing for version 3 and whose last
    // line would then mark the tree as version 2.
    if (version > CurrentSchemaVersion)
        throw TlabFormatException(TlabError::NewerSchemaVersion, QString::number(version));
    Migrate(root, version);
    LabelDocument document;
    try {
        FromJson(root, document, "$");
    } catch (const JsonContractError& e) {
        // The message of the contract error becomes the detail, so the caller sees what was wrong
        // without unpacking the cause.
        throw TlabFormatException(TlabError::InvalidFormat, QString::fromUtf8(e.what()), std::current_exception());
    }
    // A length no printer field takes would only make a job too big to build.
    const auto& variables = document.Variables;
    // Runs on the finished document, as the rule is asked of typed variables rather than of JSON.
    if (const Variable* variable = VariableWithLengthOutOfRange(variables)) {
        // Compares addresses, not contents, so that the index is right even if two variables are
        // alike.
        const auto index =
            std::find_if(variables.begin(), variables.end(), [&](const auto& v) { return v.get() == variable; })
            - variables.begin();
        // The detail points at the member to correct: a counter in third place gives
        // "$.variables[2].fixedLength", any other kind "input.maxLength".
        throw TlabFormatException(TlabError::InvalidFormat,
                                  QStringLiteral("$.variables[%1].%2: %3 is beyond the longest printer field (%4)")
                                      .arg(index)
                                      .arg(variable->Kind() == VariableKind::Counter
                                               ? QStringLiteral("fixedLength")
                                               : QStringLiteral("input.maxLength"))
                                      .arg(*LengthRuleOf(*variable))
                                      .arg(MaxFieldLength));
    }
    return document;
}

}  // namespace TarelBarcode::Core
