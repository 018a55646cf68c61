#include "core/languages/LineLanguageFrame.h"

#include "core/barcodes/BarcodeLayout.h"
#include "core/barcodes/SymbologyInfo.h"
#include "core/languages/GraphicRenderer.h"
#include "core/languages/RecordTemplate.h"
#include "core/model/PrinterFonts.h"
#include "core/model/Units.h"
#include "core/values/ValueResolver.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <numeric>
#include <stdexcept>

namespace TarelBarcode::Core {

// ---- output ----

PrinterOutput& PrinterOutput::Append(const QString& text)
{
    text_ += text;
    if (encoding_ == QStringConverter::Utf8) {
        bytes_ += text.toUtf8();
    } else if (encoding_ == QStringConverter::Latin1) {
        for (const char32_t cp : text.toUcs4()) bytes_ += cp < 256 ? static_cast<char>(cp) : '?';
    } else {
        QStringEncoder encoder(encoding_);
        bytes_ += QByteArray(encoder(text));
    }
    return *this;
}

PrinterOutput& PrinterOutput::Line(const QString& text)
{
    Append(text);
    return Append(QStringLiteral("\r\n"));
}

PrinterOutput& PrinterOutput::Binary(const QByteArray& bytes)
{
    bytes_ += bytes;
    text_ += QStringLiteral("«%1 image bytes»").arg(bytes.size());
    return *this;
}

// ---- bitmap runs ----

std::vector<BitmapRuns::Run> BitmapRuns::Find(const MonoBitmap& bitmap)
{
    std::vector<Run> done;
    std::vector<Run> open;  // rectangles whose last row is the previous row
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        std::vector<Run> next;
        for (int32_t x = 0; x < bitmap.Width();) {
            if (!bitmap.Get(x, y)) {
                ++x;
                continue;
            }
            const int32_t start = x;
            while (x < bitmap.Width() && bitmap.Get(x, y)) ++x;
            const auto same = std::find_if(open.begin(), open.end(),
                                           [&](const Run& r) { return r.X == start && r.Width == x - start; });
            if (same != open.end()) {
                Run grown = *same;
                ++grown.Height;
                open.erase(same);
                next.push_back(grown);
            } else {
                next.push_back({start, y, x - start, 1});
            }
        }
        done.insert(done.end(), open.begin(), open.end());
        open = std::move(next);
    }
    done.insert(done.end(), open.begin(), open.end());
    return done;
}

// ---- helpers for the languages ----

LineLanguageFrame::DotPoint LineLanguageFrame::LineStart(DotPoint start, FieldOrientation o, int64_t offset)
{
    const auto moved = [](int32_t v, int64_t by) { return SaturateToInt32(static_cast<double>(v + by)); };
    switch (o) {
    case FieldOrientation::Normal:
        return {start.X, moved(start.Y, offset)};
    case FieldOrientation::Inverted180:
        return {start.X, moved(start.Y, -offset)};
    case FieldOrientation::Rotated90:
        return {moved(start.X, -offset), start.Y};
    case FieldOrientation::Rotated270:
        return {moved(start.X, offset), start.Y};
    }
    return start;
}

bool LineLanguageFrame::BoxAsBars(Context& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t t, bool white,
                                  int32_t radius, FillBar fill)
{
    if (white || radius > 0) return false;
    if (t >= std::min(w, h)) {
        fill(c, x, y, w, h);
        return true;
    }
    fill(c, x, y, w, t);
    fill(c, x, int64_t{y} + h - t, w, t);
    fill(c, x, y, t, h);
    fill(c, int64_t{x} + w - t, y, t, h);
    return true;
}

LineLanguageFrame::DotPoint LineLanguageFrame::ClockwiseOrigin(const DotBox& b, FieldOrientation orientation)
{
    switch (orientation) {
    case FieldOrientation::Normal:
        return {b.X, b.Y};
    case FieldOrientation::Rotated90:
        return {b.X + b.Width, b.Y};
    case FieldOrientation::Inverted180:
        return {b.X + b.Width, b.Y + b.Height};
    case FieldOrientation::Rotated270:
        return {b.X, b.Y + b.Height};
    }
    return {b.X, b.Y};
}

int32_t LineLanguageFrame::Degrees(FieldOrientation orientation)
{
    switch (orientation) {
    case FieldOrientation::Normal:
        return 0;
    case FieldOrientation::Rotated90:
        return 90;
    case FieldOrientation::Inverted180:
        return 180;
    case FieldOrientation::Rotated270:
        return 270;
    }
    return 0;
}

double LineLanguageFrame::Ratio(const BarcodeObject& barcode)
{
    const double halves = std::isfinite(barcode.WideToNarrowRatio) ? std::round(barcode.WideToNarrowRatio * 2.0) : 0.0;
    return std::clamp(halves / 2.0, 2.0, 3.0);
}

QByteArray LineLanguageFrame::InvertedRows(const MonoBitmap& bitmap)
{
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(bitmap.Data().size()));
    for (const uint8_t b : bitmap.Data()) bytes += static_cast<char>(~b);
    return bytes;
}

bool LineLanguageFrame::CarriesData(const BarcodeField& field) const
{
    return std::none_of(field.Data.begin(), field.Data.end(), [](QChar ch) { return ch.unicode() < 0x20; });
}

bool LineLanguageFrame::WriteDiagonal(Context&, int32_t, int32_t, int32_t, int32_t, int32_t) const
{
    return false;
}

bool LineLanguageFrame::WriteEllipse(Context&, int32_t, int32_t, int32_t, int32_t, int32_t) const
{
    return false;
}

// ---- the compile ----

namespace {

// What the passes of one job share in these languages.
struct FrameParts : JobParts::LanguageParts {
    bool Ready = false;
    PrintLayout::Page Page;
    std::vector<const CounterVariable*> Counters;
    std::vector<std::optional<JobParts::Chunk>> Objects;
    // Of the first pass, to reserve the later ones'; those may run side by side and only read.
    std::atomic<qsizetype> FirstBytes = 0;
    std::atomic<qsizetype> FirstText = 0;
};

}  // namespace

CompileResult LineLanguageFrame::Compile(const LabelDocument& document, const PrintJob& job,
                                         const CompileOptions& options) const
{
    return Run(document, job, options, nullptr);
}

CompileResult LineLanguageFrame::Run(const LabelDocument& document, const PrintJob& job, const CompileOptions& options,
                                     std::vector<Context::ValueSlot>* marks) const
{
    auto state = NewState(job.Dpi().value_or(document.Printer.Dpi));
    // A language that keeps state between objects writes each of them afresh.
    FrameParts* parts = options.Parts && !state
        ? options.Parts->For<FrameParts>(document, job.Dpi().value_or(document.Printer.Dpi))
        : nullptr;
    if (parts && !parts->Ready) {
        parts->Page = PrintLayout::Prepare(document);
        parts->Counters = CompileTools::CountersIn(document, CompileTools::SourcesOf(parts->Page.Objects));
        parts->Ready = true;
    }
    PrintLayout::Page own;
    if (!parts) own = PrintLayout::Prepare(document);
    const PrintLayout::Page& page = parts ? parts->Page : own;
    PrinterOutput output(TextEncoding());
    if (parts)
        output.Reserve(parts->FirstBytes.load(std::memory_order_relaxed) + 64,
                       parts->FirstText.load(std::memory_order_relaxed) + 64);
    std::vector<std::optional<JobParts::Chunk>>* chunks = parts ? &parts->Objects : nullptr;
    Context c(document, job, options, page, output, std::move(state));
    c.Slots = marks;
    const int64_t labels = std::max(job.Quantity(), 1);

    if (document.Storage.Enabled) c.Warn(WarningCode::StorageNotSupported, nullptr, DisplayName());
    if (document.Rfid.Enabled) c.Warn(WarningCode::RfidNotSupported, nullptr, DisplayName());
    WriteJobHeader(c);

    std::vector<const CounterVariable*> found;
    if (!parts) found = CompileTools::CountersIn(document, CompileTools::SourcesOf(page.Objects));
    const auto& counters = parts ? parts->Counters : found;
    int64_t batch = labels;
    if (!counters.empty() && labels > 1) {
        for (const CounterVariable* counter : counters) c.Warn(WarningCode::CounterByComputer, nullptr, counter->Name);
        batch = CompileTools::CounterBatch(counters);
    }
    // A pass never asks for more than the language's quantity command takes.
    const int64_t most = std::max<int64_t>(MaxQuantity(), 1);
    for (int64_t start = 0; start < labels; start += batch) {
        const int64_t count = std::min(batch, labels - start);
        for (int64_t done = 0; done < count; done += most)
            WriteLabel(c, static_cast<int32_t>(start + done), static_cast<int32_t>(std::min(most, count - done)),
                       chunks);
    }

    CompileResult r;
    r.Data = output.Bytes();
    r.Text = output.ToString();
    r.Warnings = std::move(c.Warnings);
    r.LabelEnds = std::move(c.Ends);
    CloseLabelEnds(r.LabelEnds, r.Data.size());
    if (parts && !marks && parts->FirstBytes.load(std::memory_order_relaxed) == 0) {
        parts->FirstBytes.store(r.Data.size(), std::memory_order_relaxed);
        parts->FirstText.store(r.Text.size(), std::memory_order_relaxed);
    }
    return r;
}

namespace {

bool IsControl(char16_t u)
{
    return u < 0x20;
}

bool HasBeyondLatin(const QString& value)
{
    return std::any_of(value.begin(), value.end(), [](QChar c) { return c.unicode() >= 0x0590; });
}

bool IsPrintableAscii(QChar c)
{
    return c.unicode() >= 0x20 && c.unicode() < 0x7F;
}

// The code set chosen by the printer: the data goes as it is.
bool IsAutomaticCode128(const BarcodeObject& b)
{
    const auto* details = DetailsAs<Code128Details>(b.Details);
    return b.Symbology == Symbology::Code128 && (!details || details->Subset == Code128Subset::Auto);
}

}  // namespace

std::shared_ptr<const RecordTemplate>
LineLanguageFrame::TemplateFor(const LabelDocument& document, const PrintJob& pass, const CompileOptions& options) const
{
    const int32_t dpi = pass.Dpi().value_or(document.Printer.Dpi);
    if (!pass.Fields() || !options.Parts || NewState(dpi)) return nullptr;
    const auto* parts = options.Parts->For<FrameParts>(document, dpi);
    // Counters change the code from label to label beyond a value's place; a pass of more labels
    // than one quantity command takes is split.
    if (!parts || !parts->Ready || !parts->Counters.empty()) return nullptr;
    if (std::max(pass.Quantity(), 1) > MaxQuantity()) return nullptr;
    // Only texts and barcodes take a value into a slot: a picture or shape that varies is no
    // template, known before its pictures are drawn a second time.
    for (const LabelObject* o : parts->Page.Objects)
        if (o && !CompileTools::IsFixed(*o) && o->Kind() != ObjectKind::Text && o->Kind() != ObjectKind::Barcode)
            return nullptr;
    std::vector<Context::ValueSlot> marks;
    const CompileResult made = Run(document, pass, options, &marks);
    // An object taken back leaves no code that could be cut into pieces.
    const bool takenBack = std::any_of(made.Warnings.begin(), made.Warnings.end(), [](const PrintWarning& w) {
        return w.Code == WarningCode::ObjectOutOfRange || w.Code == WarningCode::ObjectTooLarge;
    });
    if (takenBack) return nullptr;

    std::vector<QByteArray> bytes;
    std::vector<QString> pieces;
    std::vector<RecordTemplate::Slot> fills;
    std::vector<const ValueSource*> marked;
    int copies = 0;
    PrinterOutput::Mark at;
    for (auto& slot : marks) {
        if (slot.From.Bytes < at.Bytes || slot.From.Text < at.Text) return nullptr;
        RecordTemplate::Slot fill;
        if (slot.Source) {
            fill.Field = VariableAs<DatabaseFieldVariable>(ValueResolver::Find(document, slot.Source->VariableName));
            if (!fill.Field) return nullptr;
            fill.Takes = std::move(slot.Takes);
            marked.push_back(slot.Source);
        } else {
            ++copies;
            fill.Digits = slot.Digits;
            fill.MostCopies = MaxQuantity();
        }
        bytes.push_back(made.Data.mid(at.Bytes, slot.From.Bytes - at.Bytes));
        pieces.push_back(made.Text.mid(at.Text, slot.From.Text - at.Text));
        fills.push_back(std::move(fill));
        at = slot.To;
    }
    bytes.push_back(made.Data.mid(at.Bytes));
    pieces.push_back(made.Text.mid(at.Text));
    if (copies != 1) return nullptr;
    // Every object with a variable behind it is marked: any other writes what a slot can't hold.
    std::vector<const ValueSource*> variable;
    for (const LabelObject* o : parts->Page.Objects)
        if (o && !CompileTools::IsFixed(*o)) variable.push_back(PrintedSource(*o));
    std::sort(variable.begin(), variable.end(), std::less<>());
    std::sort(marked.begin(), marked.end(), std::less<>());
    marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
    if (variable != marked) return nullptr;

    PrintRecord sample;
    sample.Fields = *pass.Fields();
    sample.Copies = pass.Quantity();
    return RecordTemplate::Make(std::move(bytes), std::move(pieces), std::move(fills), made.Warnings, sample, made.Data,
                                made.Text, TextEncoding() != QStringConverter::Utf8);
}

void LineLanguageFrame::Mark(Context& c, const ValueSource* source, Takes takes, const QString& value, qsizetype after,
                             int32_t digits) const
{
    if (!c.Slots || (takes && !takes(value))) return;
    // Found again at the end of the output, in bytes and in text, followed by the same characters.
    PrinterOutput alone(TextEncoding());
    alone.Append(value);
    const QByteArray& bytes = c.Output.Bytes();
    const QString text = c.Output.ToString();
    const qsizetype bytesTo = bytes.size() - after;
    const qsizetype textTo = text.size() - after;
    const qsizetype bytesFrom = bytesTo - alone.Bytes().size();
    const qsizetype textFrom = textTo - value.size();
    if (bytesFrom < 0 || textFrom < 0) return;
    if (QByteArrayView(bytes).sliced(bytesFrom, alone.Bytes().size()) != alone.Bytes()
        || QStringView(text).sliced(textFrom, value.size()) != value
        || QByteArrayView(bytes).sliced(bytesTo) != QStringView(text).sliced(textTo).toLatin1())
        return;
    c.Slots->push_back({source, std::move(takes), {bytesFrom, textFrom}, {bytesTo, textTo}, digits});
}

void LineLanguageFrame::MarkText(Context& c, const TextField& f, qsizetype after, bool (*plain)(char16_t)) const
{
    if (!f.Slot || f.Lines.size() != 1) return;
    // One line of characters the command carries as they are, none of them right-to-left, and all
    // in the printer's fonts (the compile warns of the others).
    Mark(
        c, f.Slot,
        [plain, language = Id()](const QString& v) {
            for (const QChar ch : v)
                if (IsControl(ch.unicode()) || (plain && !plain(ch.unicode()))) return false;
            return !HasBeyondLatin(v) || (!CompileTools::HasRightToLeft(v) && PrinterFonts::HoldAll(v, language));
        },
        f.Lines.front(), after, 0);
}

void LineLanguageFrame::MarkData(Context& c, const BarcodeField& f, qsizetype after, Takes also) const
{
    if (!f.Slot) return;
    Mark(
        c, f.Slot,
        [also = std::move(also)](const QString& v) {
            return !v.isEmpty() && std::all_of(v.begin(), v.end(), IsPrintableAscii) && (!also || also(v));
        },
        f.Data, after, 0);
}

void LineLanguageFrame::MarkCopies(Context& c, int32_t count, qsizetype after, int32_t digits) const
{
    Mark(c, nullptr, {}, QStringLiteral("%1").arg(count, digits, 10, QLatin1Char('0')), after, digits);
}

void LineLanguageFrame::WriteLabel(Context& c, int32_t firstLabel, int32_t count,
                                   std::vector<std::optional<JobParts::Chunk>>* chunks) const
{
    c.LabelIndex = firstLabel;
    BeginLabel(c, count);
    const auto write = [&](const LabelObject& o) { WriteObject(c, o); };
    if (chunks)
        CompileTools::WriteEach(c, c.Page.Objects, c.Output, *chunks, write);
    else
        CompileTools::WriteEach(c, c.Page.Objects, c.Output, write);
    const size_t marked = c.Ends.size();
    EndLabel(c, count);
    if (c.Ends.size() == marked) AddLabelEnd(c.Ends, c.Output.Bytes().size(), count);
}

void LineLanguageFrame::WriteObject(Context& c, const LabelObject& o) const
{
    if (CompileTools::OptimizationOf(o) == PrintOptimization::AlwaysGraphic)
        return WriteGraphic(c, o, WarningCode::GraphicRequested);
    if (const auto* line = ObjectAs<LineObject>(&o)) return WriteLine(c, *line);
    if (o.Kind() == ObjectKind::Image) return WriteGraphic(c, o, WarningCode::GraphicImage);
    const auto orientation = LabelLayout::ToOrientation(o.Rotation);
    if (!orientation) return WriteGraphic(c, o, WarningCode::GraphicRotation);

    DotBox box = c.BoxOf(o, *orientation);
    box.Width = std::max(box.Width, 1);
    box.Height = std::max(box.Height, 1);

    switch (o.Kind()) {
    case ObjectKind::Text:
        return WriteTextObject(c, *ObjectAs<TextObject>(&o), *orientation, box);
    case ObjectKind::Barcode:
        return WriteBarcodeObject(c, *ObjectAs<BarcodeObject>(&o), *orientation, box);
    case ObjectKind::Rectangle:
        return WriteRectangle(c, *ObjectAs<RectangleObject>(&o), box);
    case ObjectKind::Ellipse:
        return WriteEllipseObject(c, *ObjectAs<EllipseObject>(&o), box);
    case ObjectKind::Inverse:
        if (!WriteInverse(c, box.X, box.Y, box.Width, box.Height))
            c.Warn(WarningCode::ObjectNotSupportedYet, &o, DisplayName());
        return;
    case ObjectKind::Image:
    case ObjectKind::Line:
    case ObjectKind::Group:
        c.Warn(WarningCode::ObjectNotSupportedYet, &o, EnumName(o.Kind()));
        return;
    }
}

void LineLanguageFrame::WriteTextObject(Context& c, const TextObject& t, FieldOrientation orientation,
                                        const DotBox& box) const
{
    if (!t.Font.IsPrinterFont) return WriteGraphic(c, t, WarningCode::GraphicSystemFont);
    if (t.Inverse) return WriteGraphic(c, t, WarningCode::GraphicNoCommand);
    // These printers' fonts don't wrap words: the drawing wraps them as the preview does.
    if (t.WrapLines > 0) return WriteGraphic(c, t, WarningCode::GraphicNoCommand);
    if (t.Bold || t.Italic || t.Underline || t.Strikeout) c.Warn(WarningCode::FontStyleIgnored, &t);

    const QString value = c.Resolve(&t, t.Source);
    if (CompileTools::HasRightToLeft(value)) return WriteGraphic(c, t, WarningCode::GraphicRightToLeft);
    const int32_t micrometres = SaturateToInt32(t.Font.SizePoints * 25400.0 / 72.0);
    const int32_t height = std::max(c.Dots(micrometres), 1);
    const QStringList lines = QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    TextField field{t, orientation, box, lines, height};
    if (c.Slots && !CompileTools::IsFixed(t) && lines.size() == 1) field.Slot = &t.Source;
    if (!WriteText(c, field)) return WriteGraphic(c, t, WarningCode::GraphicNoCommand);
    CompileTools::WarnMissingCharacters(c, t, value, Id());
}

void LineLanguageFrame::WriteBarcodeObject(Context& c, const BarcodeObject& b, FieldOrientation orientation,
                                           const DotBox& box) const
{
    const QString value = c.Resolve(&b, b.Source);
    PreparedBarcode prepared = BarcodeData::Prepare(b, value);
    if (!prepared.IsValid()) return c.Warn(CompileTools::ProblemCode(prepared.Problem), &b, prepared.Argument);
    if (const auto corrected = BarcodeData::CorrectedCheckDigit(b, value))
        c.Warn(WarningCode::CheckDigitCorrected, &b, *corrected);
    if (BarcodeLayout::BearerThickness(b) > 0) return WriteGraphic(c, b, WarningCode::GraphicNoCommand);
    const auto column = CommandColumn();
    if (!column) return WriteGraphic(c, b, WarningCode::GraphicNoCommand);
    const SymbologyCommand command = SymbologyCommands::For(*column, b);
    if (!SymbologyCommands::TakesOrientation(command, orientation))
        return WriteGraphic(c, b, WarningCode::GraphicNoCommand);
    auto data = SymbologyCommands::DataFor(command, b, value, prepared);
    if (!data) return WriteGraphic(c, b, WarningCode::GraphicNoCommand);

    // A field starts at the corner of the renderer's drawing, turned or not, so the print matches
    // the preview also when the drawing is smaller than the box and anchored elsewhere than top left.
    DotBox fieldBox = box;
    if (const auto drawn = BarcodeLayout::DrawingBox(b, value, c.Dpi, orientation))
        fieldBox = DotBox{drawn->X, drawn->Y, drawn->Width, drawn->Height};
    BarcodeField field{b, orientation, fieldBox, box, value, std::move(prepared), command, std::move(*data)};
    const int32_t module = c.Dots(b.XDimension);
    field.Module = std::clamp(module, 1, 10);
    field.BarHeight = std::max(c.Dots(b.BarHeight), 1);
    field.ShowText = BarcodeLayout::ShowsHumanReadable(b);
    field.BarTop = orientation == FieldOrientation::Normal ? c.Dots(BarcodeLayout::BarsTop(b)) : 0;
    if (TextAbove(b, field.ShowText)) return WriteGraphic(c, b, WarningCode::GraphicTextAbove);
    if (c.Slots && !CompileTools::IsFixed(b) && IsAutomaticCode128(b) && orientation == FieldOrientation::Normal
        && b.Anchor == AnchorPoint::TopLeft && field.Data == value)
        field.Slot = &b.Source;
    // Data is never dropped: what the command can't carry goes in the drawing.
    if (!CarriesData(field)) return WriteGraphic(c, b, WarningCode::GraphicControlCharacters);
    const auto warnings = static_cast<std::ptrdiff_t>(c.Warnings.size());
    if (!WriteBarcode(c, field)) {
        // What the refused command would have changed doesn't print.
        c.Warnings.erase(c.Warnings.begin() + warnings, c.Warnings.end());
        return WriteGraphic(c, b, WarningCode::GraphicNoCommand);
    }
    if (field.Module != module) c.Warn(WarningCode::ModuleSizeAdjusted, &b, QString::number(field.Module));
}

int32_t LineLanguageFrame::Adjusted(Context& c, const BarcodeField& field, int32_t value, int32_t least, int32_t most,
                                    WarningCode code)
{
    const int32_t adjusted = std::clamp(value, least, most);
    if (adjusted != value) c.Warn(code, &field.Barcode, QString::number(adjusted));
    return adjusted;
}

namespace {

// A line's ends and thickness in dots.
struct LineDots {
    int32_t t, x1, y1, x2, y2;
};

LineDots DotsOf(const CompileContext& c, const LineObject& l)
{
    const double a = l.Rotation * std::numbers::pi / 180.0;
    return {std::max(c.Dots(l.Thickness), 1), c.Dots(l.X), c.Dots(l.Y),
            c.Dots(SaturateToInt32(l.X + std::cos(a) * l.Width)), c.Dots(SaturateToInt32(l.Y + std::sin(a) * l.Width))};
}

// The bar a level or upright line prints as, in dots; none for a slanting line.
std::optional<DotBox> LevelBar(const CompileContext& c, const LineObject& l)
{
    const auto [t, x1, y1, x2, y2] = DotsOf(c, l);
    if (x1 != x2 && y1 != y2) return std::nullopt;
    const int32_t w = SaturateToInt32(static_cast<double>(std::max<int64_t>(std::llabs(int64_t{x2} - x1), t)));
    const int32_t h = SaturateToInt32(static_cast<double>(std::max<int64_t>(std::llabs(int64_t{y2} - y1), t)));
    return CompileTools::LineBar(c, l, w, h, y1 == y2, x1 == x2);
}

// The dots a white line clears, as bars: one for a level or upright line, rows for a diagonal.
std::vector<DotBox> WhiteBars(const CompileContext& c, const LabelObject& o)
{
    const auto* l = ObjectAs<LineObject>(&o);
    if (!l || l->Style != StrokeStyle::Clear || CompileTools::OptimizationOf(o) == PrintOptimization::AlwaysGraphic)
        return {};
    if (const auto bar = LevelBar(c, *l)) return {*bar};
    std::vector<DotBox> rows;
    if (const auto d = LabelLayout::Diagonal(*l, c.Dpi))
        for (int32_t row = 0; row < d->Height;) {
            const int32_t start = d->RunStart(row);
            int32_t n = 1;
            while (row + n < d->Height && d->RunStart(row + n) == start) ++n;
            rows.push_back(
                {SaturateToInt32(double(d->Left) + start), SaturateToInt32(double(d->Top) + row), d->Thickness, n});
            row += n;
        }
    return rows;
}

bool Crosses(const DotBox& a, const DotBox& b)
{
    return a.X < int64_t{b.X} + b.Width && b.X < int64_t{a.X} + a.Width && a.Y < int64_t{b.Y} + b.Height
        && b.Y < int64_t{a.Y} + a.Height;
}

// The parts of the boxes the hole leaves.
std::vector<DotBox> Without(const std::vector<DotBox>& boxes, const DotBox& hole)
{
    std::vector<DotBox> left;
    for (const DotBox& b : boxes) {
        if (!Crosses(b, hole)) {
            left.push_back(b);
            continue;
        }
        const int64_t right = int64_t{b.X} + b.Width, bottom = int64_t{b.Y} + b.Height;
        const int64_t holeRight = int64_t{hole.X} + hole.Width, holeBottom = int64_t{hole.Y} + hole.Height;
        const int64_t top = std::max(b.Y, hole.Y), low = std::min(bottom, holeBottom);
        const auto box = [](int64_t x, int64_t y, int64_t r, int64_t d) {
            return DotBox{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(r - x),
                          static_cast<int32_t>(d - y)};
        };
        if (b.Y < top) left.push_back(box(b.X, b.Y, right, top));
        if (low < bottom) left.push_back(box(b.X, low, right, bottom));
        if (b.X < hole.X) left.push_back(box(b.X, top, hole.X, low));
        if (holeRight < right) left.push_back(box(holeRight, top, right, low));
    }
    return left;
}

// A box filled black, its outline (inside it) black too or none.
bool SolidBox(const LabelObject& o, const CompileContext& c)
{
    const auto* r = ObjectAs<RectangleObject>(&o);
    return r && r->Fill == FillStyle::Solid && r->OutlineStyle != StrokeStyle::Clear && c.Dots(r->CornerRadius) == 0;
}

}  // namespace

std::optional<std::vector<DotBox>> LineLanguageFrame::WithHoles(Context& c, const LabelObject& o,
                                                                const DotBox& bar) const
{
    if (DrawsWhiteBars()) return std::nullopt;
    std::vector<DotBox> pieces{bar};
    bool holed = false;
    const auto& objects = c.Page.Objects;
    for (auto i = std::find(objects.begin(), objects.end(), &o); i != objects.end(); ++i)
        for (const DotBox& hole : WhiteBars(c, **i))
            if (std::any_of(pieces.begin(), pieces.end(), [&](const DotBox& p) { return Crosses(p, hole); })) {
                pieces = Without(pieces, hole);
                holed = true;
            }
    if (!holed) return std::nullopt;
    return pieces;
}

bool LineLanguageFrame::WriteBars(Context& c, const std::vector<DotBox>& bars) const
{
    for (const DotBox& bar : bars)
        if (!WriteBoxOnPage(c, bar, std::min(bar.Width, bar.Height), false, 0)) return false;
    return true;
}

bool LineLanguageFrame::HolesMadeUnder(Context& c, const LineObject& white, const std::vector<DotBox>& covered) const
{
    if (DrawsWhiteBars() || covered.empty()) return false;
    const auto crosses = [&](const DotBox& box) {
        return std::any_of(covered.begin(), covered.end(), [&](const DotBox& b) { return Crosses(box, b); });
    };
    for (const LabelObject* o : c.Page.Objects) {
        if (o == &white) return true;
        if (CompileTools::OptimizationOf(*o) == PrintOptimization::AlwaysGraphic) {
            const Box b = LabelLayout::Bounds(*o);
            if (crosses(DotBox{c.Dots(b.X), c.Dots(b.Y), c.Dots(b.Width) + 1, c.Dots(b.Height) + 1})) return false;
            continue;
        }
        if (const auto* l = ObjectAs<LineObject>(o)) {
            if (l->Style == StrokeStyle::None || l->Style == StrokeStyle::Clear || LevelBar(c, *l)) continue;
        } else if (SolidBox(*o, c) && LabelLayout::ToOrientation(o->Rotation)) {
            continue;
        } else if (const auto* r = ObjectAs<RectangleObject>(o); r && r->Fill != FillStyle::Solid
                   && r->OutlineStyle != StrokeStyle::Solid && r->OutlineStyle != StrokeStyle::Dot
                   && r->OutlineStyle != StrokeStyle::Dash) {
            continue;
        }
        const Box b = LabelLayout::Bounds(*o);
        if (crosses(DotBox{c.Dots(b.X), c.Dots(b.Y), c.Dots(b.Width) + 1, c.Dots(b.Height) + 1})) return false;
    }
    return false;  // a line the page doesn't hold: nothing was cut for it
}

void LineLanguageFrame::WriteRectangle(Context& c, const RectangleObject& r, const DotBox& b) const
{
    const int32_t g = std::max(std::min(b.Width, b.Height), 1);
    const int32_t radius = std::clamp(c.Dots(r.CornerRadius), 0, g / 2);
    if (IsPatterned(r.Fill)) return WriteGraphic(c, r, WarningCode::GraphicNoCommand);
    if (SolidBox(r, c))
        if (const auto pieces = WithHoles(c, r, b)) {
            if (!WriteBars(c, *pieces)) WriteGraphic(c, r, WarningCode::GraphicNoCommand);
            return;
        }
    bool written = true;
    if (r.Fill != FillStyle::None) written = WriteBoxOnPage(c, b, g, r.Fill == FillStyle::Clear, radius);
    if (written && r.OutlineStyle != StrokeStyle::None) {
        if (r.OutlineStyle == StrokeStyle::Dot || r.OutlineStyle == StrokeStyle::Dash)
            c.Warn(WarningCode::StrokeStyleNotSupported, &r, EnumName(r.OutlineStyle));
        const int32_t t = std::clamp(c.Dots(r.OutlineThickness), 1, g);
        written = WriteBoxOnPage(c, b, t, r.OutlineStyle == StrokeStyle::Clear, radius);
    }
    // A fill already written stays; the graphic is drawn over it.
    if (!written) WriteGraphic(c, r, WarningCode::GraphicNoCommand);
}

void LineLanguageFrame::WriteEllipseObject(Context& c, const EllipseObject& e, const DotBox& b) const
{
    if (e.Fill == FillStyle::None && e.OutlineStyle == StrokeStyle::Solid) {
        const int32_t t = std::clamp(c.Dots(e.OutlineThickness), 1, std::max(std::min(b.Width, b.Height), 1));
        if (WriteEllipse(c, b.X, b.Y, b.Width, b.Height, t)) return;
    }
    WriteGraphic(c, e, WarningCode::GraphicNoCommand);
}

void LineLanguageFrame::WriteLine(Context& c, const LineObject& l) const
{
    if (l.Style == StrokeStyle::None) return;
    if (l.Style == StrokeStyle::Dot || l.Style == StrokeStyle::Dash)
        c.Warn(WarningCode::StrokeStyleNotSupported, &l, EnumName(l.Style));

    const auto [t, x1, y1, x2, y2] = DotsOf(c, l);
    const bool white = l.Style == StrokeStyle::Clear;
    bool written = false;
    if (const auto bar = LevelBar(c, l)) {
        const auto pieces = white ? std::nullopt : WithHoles(c, l, *bar);
        written = pieces ? WriteBars(c, *pieces) : WriteBoxOnPage(c, *bar, std::min(bar->Width, bar->Height), white, 0);
    } else if (!white) {
        const auto cut = CompileTools::OnPage(c, CompileTools::Segment{x1, y1, x2, y2}, t);
        written = !cut || WriteDiagonal(c, cut->X1, cut->Y1, cut->X2, cut->Y2, t);
    } else if (const auto diagonal = LabelLayout::Diagonal(l, c.Dpi)) {
        written = WriteWhiteDiagonal(c, *diagonal);
    }
    // The graphic would print black what the label shows white, and can't clear what lies under it.
    if (!written && white && !HolesMadeUnder(c, l, WhiteBars(c, l)))
        return c.Warn(WarningCode::WhiteLineNotPrinted, &l);
    if (!written && white) return;
    if (!written) WriteGraphic(c, l, WarningCode::GraphicNoCommand);
}

bool LineLanguageFrame::WriteWhiteDiagonal(Context& c, const DiagonalDots& d) const
{
    // The printers' diagonal, a run per row, as white bars; rows whose runs start alike go as one.
    for (int32_t row = 0; row < d.Height;) {
        const int32_t start = d.RunStart(row);
        int32_t rows = 1;
        while (row + rows < d.Height && d.RunStart(row + rows) == start) ++rows;
        const DotBox bar{SaturateToInt32(double(d.Left) + start), SaturateToInt32(double(d.Top) + row), d.Thickness,
                         rows};
        // A language refuses white bars wherever they stand, so nothing is written before a refusal.
        if (!WriteBoxOnPage(c, bar, std::min(d.Thickness, rows), true, 0)) return false;
        row += rows;
    }
    return true;
}

bool LineLanguageFrame::WriteBoxOnPage(Context& c, const DotBox& box, int32_t thickness, bool white,
                                       int32_t radius) const
{
    const auto cut = CompileTools::OnPage(c, box, thickness, radius);
    if (!cut) return true;  // none of it would print
    return WriteBox(c, cut->Box.X, cut->Box.Y, cut->Box.Width, cut->Box.Height, cut->Thickness, white, radius);
}

void LineLanguageFrame::WriteGraphic(Context& c, const LabelObject& o, WarningCode code) const
{
    const auto graphic = c.Graphic(o);
    if (!graphic) return;
    const MonoBitmap& bitmap = *graphic->Bitmap;
    if (!CanWriteBitmap(bitmap)) return c.Warn(WarningCode::GraphicEmpty, &o);
    WriteBitmap(c, graphic->X, graphic->Y, bitmap);
    c.Warn(code, &o, QString::number(int64_t{bitmap.Height()} * bitmap.BytesPerRow()));
}

bool LineLanguageFrame::TextAbove(const BarcodeObject& barcode, bool shown)
{
    return shown && barcode.HumanReadable && barcode.HumanReadable->Position == HumanReadablePosition::Above;
}

}  // namespace TarelBarcode::Core
