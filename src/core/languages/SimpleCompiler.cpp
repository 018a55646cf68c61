/*
 * Compiles a label in one walk that the printer languages share, each filling in the commands
 * through virtual methods. Compile lays out the page, splits the quantity into passes over which
 * no counter changes, and WriteLabel sends the page's objects through WriteObject for each pass.
 * An object is offered to the language first where it has a command to try; when that method
 * returns false, WriteGraphic mostly takes over and sends a rendered bitmap. The Context carries
 * what a pass shares: the output, the warnings and the label index that values are resolved for,
 * so the index must be set before anything is resolved.
 */
#include "core/languages/SimpleCompiler.h"

#include "core/barcodes/BarcodeLayout.h"
#include "core/barcodes/GraphicOutput.h"
#include "core/barcodes/SymbologyInfo.h"
#include "core/languages/ZplInternal.h"
#include "core/model/Units.h"
#include "core/values/ValueResolver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <numeric>
#include <stdexcept>

namespace TarelBarcode::Core {

namespace {

PrintOptimization OptimizationOf(const LabelObject& o)
{
    if (const auto* t = ObjectAs<TextObject>(&o)) return t->PrintOptimization;
    if (const auto* b = ObjectAs<BarcodeObject>(&o)) return b->PrintOptimization;
    if (const auto* s = AsShape(&o)) return s->PrintOptimization;
    if (const auto* l = ObjectAs<LineObject>(&o)) return l->PrintOptimization;
    return PrintOptimization::PreferPrinterElement;
}

bool IsSideways(FieldOrientation o) { return o == FieldOrientation::Rotated90 || o == FieldOrientation::Rotated270; }

std::vector<const CounterVariable*> CountersInUse(const LabelDocument& document,
                                                  const std::vector<const LabelObject*>& objects)
{
    // Each counter is listed once, in the order of first use, even when several objects print it;
    // null objects and fixed values are passed over.
    std::vector<const CounterVariable*> counters;
    for (const LabelObject* o : objects) {
        const ValueSource* source = o ? SimpleCompiler::SourceOf(*o) : nullptr;
        if (!source || source->Kind != ValueSourceKind::Variable) continue;
        for (const CounterVariable* c : ValueResolver::CountersBehind(document, *source))
            if (std::find(counters.begin(), counters.end(), c) == counters.end()) counters.push_back(c);
    }
    return counters;
}

// Labels over which no counter changes: repetitions that don't divide each other (2 and 3)
// only stay constant together over their greatest common divisor.
int64_t CounterBatch(const std::vector<const CounterVariable*>& counters)
{
    // Starts at 0 because gcd(0, n) is n, so the first counter sets the batch. Repetitions 4 and 6
    // give 2, 2 and 3 give 1; a repetition below 1 counts as 1.
    int64_t batch = 0;
    for (const CounterVariable* c : counters) batch = std::gcd(batch, int64_t{std::max(c->Repetition, 1)});
    return std::max<int64_t>(batch, 1);
}

}  // namespace

// ---- output ----

PrinterOutput& PrinterOutput::Append(const QString& text)
{
    text_ += text;
    if (encoding_ == QStringConverter::Utf8) {
        bytes_ += text.toUtf8();
    } else if (encoding_ == QStringConverter::Latin1) {
        // Goes by code point, so a character held as a surrogate pair becomes one question mark
        // and not two. A language that counts its data in bytes depends on this.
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
    // The text gets a note of the size in place of the bytes, so from here on positions in the
    // text and in the bytes no longer agree.
    text_ += QStringLiteral("«%1 bytes de imagen»").arg(bytes.size());
    return *this;
}

// ---- bitmap runs ----

std::vector<BitmapRuns::Run> BitmapRuns::Find(const MonoBitmap& bitmap)
{
    // Joins the set pixels into rectangles, each pixel in exactly one. A run grows the rectangle
    // above it only with the same start and width: pixels 2 to 4 in rows 0 and 1 and 2 to 5 in row
    // 2 give one rectangle 3 wide and 2 high, and another 4 wide and 1 high. A blank bitmap gives
    // none.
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
            const auto same = std::find_if(open.begin(), open.end(), [&](const Run& r) {
                return r.X == start && r.Width == x - start;
            });
            if (same != open.end()) {
                Run grown = *same;
                ++grown.Height;
                // Taken out of open, so what is left there after the row is what this row didn't
                // continue; those rectangles are finished and go to done.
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

// ---- context ----

SimpleCompiler::Context::Context(const LabelDocument& document, const PrintJob& job, const PrintLayout::Page& page,
                                 PrinterOutput& output)
    : Document(document), Job(job), Page(page), Output(output), Dpi(job.Dpi().value_or(document.Printer.Dpi))
{
}

QString SimpleCompiler::Context::Resolve(const LabelObject* object, const ValueSource& source)
{
    // The value is the one for LabelIndex, the first label of the current pass. An error or a
    // missing value only warns: the text that came back is still used, and the error is named when
    // both are set.
    const ResolvedValue r = ValueResolver::Resolve(source, Document, Job, LabelIndex);
    if (r.Error)
        Warn(WarningCode::FormulaError, object, source.VariableName);
    else if (r.Missing)
        Warn(WarningCode::VariableValueMissing, object, source.VariableName);
    return r.Text;
}

void SimpleCompiler::Context::Warn(WarningCode code, const LabelObject* object, std::optional<QString> argument)
{
    std::optional<QString> name;
    if (object) name = object->Name;
    PrintWarnings::Add(Warnings, PrintWarning::Of(code, std::move(name), std::move(argument)));
}

int32_t SimpleCompiler::Context::Dots(int32_t micrometres) const { return UnitConverter::ToDots(micrometres, Dpi); }

// ---- helpers for the languages ----

SimpleCompiler::DotPoint SimpleCompiler::ClockwiseOrigin(const DotBox& b, FieldOrientation orientation)
{
    // Gives the corner of the printed box where the object's own top left lands after a clockwise
    // turn. A box at 10, 20 that is 100 wide and 40 high gives 110, 20 at 90 degrees, 110, 60 at
    // 180 and 10, 60 at 270.
    switch (orientation) {
    case FieldOrientation::Normal: return {b.X, b.Y};
    case FieldOrientation::Rotated90: return {b.X + b.Width, b.Y};
    case FieldOrientation::Inverted180: return {b.X + b.Width, b.Y + b.Height};
    case FieldOrientation::Rotated270: return {b.X, b.Y + b.Height};
    }
    return {b.X, b.Y};
}

int32_t SimpleCompiler::Degrees(FieldOrientation orientation)
{
    switch (orientation) {
    case FieldOrientation::Normal: return 0;
    case FieldOrientation::Rotated90: return 90;
    case FieldOrientation::Inverted180: return 180;
    case FieldOrientation::Rotated270: return 270;
    }
    return 0;
}

double SimpleCompiler::Ratio(const BarcodeObject& barcode)
{
    // Rounds to the nearest half, then holds to 2 to 3: 2.3 gives 2.5, 2.2 gives 2. NaN and
    // infinity become 0 here and so end as 2.
    const double halves = std::isfinite(barcode.WideToNarrowRatio) ? std::round(barcode.WideToNarrowRatio * 2.0) : 0.0;
    return std::clamp(halves / 2.0, 2.0, 3.0);
}

QByteArray SimpleCompiler::InvertedRows(const MonoBitmap& bitmap)
{
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(bitmap.Data().size()));
    // Whole bytes are flipped, so bits in a row's last byte beyond the bitmap's width turn as
    // well.
    for (const uint8_t b : bitmap.Data()) bytes += static_cast<char>(~b);
    return bytes;
}

// Points into the object, so it is valid only as long as the object is. Texts and barcodes always
// give a source, which WriteGraphic counts on for barcodes; an image gives one only when a
// variable chooses it, and other kinds give null.
const ValueSource* SimpleCompiler::SourceOf(const LabelObject& object)
{
    if (const auto* t = ObjectAs<TextObject>(&object)) return &t->Source;
    if (const auto* b = ObjectAs<BarcodeObject>(&object)) return &b->Source;
    if (const auto* i = ObjectAs<ImageObject>(&object); i && i->Source.Kind == ValueSourceKind::Variable)
        return &i->Source;
    return nullptr;
}

// A language without such a command keeps this default, and the false sends the line to
// WriteGraphic; WriteEllipse works the same way.
bool SimpleCompiler::WriteDiagonal(Context&, int32_t, int32_t, int32_t, int32_t, int32_t) const { return false; }

bool SimpleCompiler::WriteEllipse(Context&, int32_t, int32_t, int32_t, int32_t, int32_t) const { return false; }

// ---- the compile ----

CompileResult SimpleCompiler::Compile(const LabelDocument& document, const PrintJob& job) const
{
    const PrintLayout::Page page = PrintLayout::Prepare(document);
    PrinterOutput output(TextEncoding());
    Context c(document, job, page, output);
    const int64_t labels = std::max(job.Quantity(), 1);

    if (document.Storage.Enabled) c.Warn(WarningCode::StorageNotSupported, nullptr, DisplayName());
    if (document.Rfid.Enabled) c.Warn(WarningCode::RfidNotSupported, nullptr, DisplayName());
    WriteJobHeader(c);

    const auto counters = CountersInUse(document, page.Objects);
    // Without counters all labels are alike and form one batch. With them, each batch is a pass of
    // its own: 10 labels with repetitions 4 and 6 go out as 5 passes of 2. A single label needs no
    // split and no warning.
    int64_t batch = labels;
    if (!counters.empty() && labels > 1) {
        for (const CounterVariable* counter : counters) c.Warn(WarningCode::CounterByComputer, nullptr, counter->Name);
        batch = CounterBatch(counters);
    }
    // A pass never asks for more than the language's quantity command takes.
    const int64_t most = std::max<int64_t>(MaxQuantity(), 1);
    for (int64_t start = 0; start < labels; start += batch) {
        const int64_t count = std::min(batch, labels - start);
        // With a limit of 999,999, a batch of 2,500,000 becomes passes of 999,999, 999,999 and
        // 500,002, each with the index of its own first label.
        for (int64_t done = 0; done < count; done += most)
            WriteLabel(c, static_cast<int32_t>(start + done), static_cast<int32_t>(std::min(most, count - done)));
    }

    CompileResult r;
    r.Data = output.Bytes();
    r.Text = output.ToString();
    r.Warnings = std::move(c.Warnings);
    return r;
}

void SimpleCompiler::WriteLabel(Context& c, int32_t firstLabel, int32_t count) const
{
    // Set before BeginLabel, since Resolve reads it for every value of the pass.
    c.LabelIndex = firstLabel;
    BeginLabel(c, count);
    for (const LabelObject* o : c.Page.Objects) {
        if (!o) continue;
        // Numbers beyond the printer's dots cost only their object, which leaves nothing behind.
        const auto mark = c.Output.Position();
        // Rewinding takes back the object's output but not the warnings it raised before the
        // overflow. Other exceptions leave the compile; after this one the remaining objects and
        // EndLabel still run, so the label is closed.
        try {
            WriteObject(c, *o);
        } catch (const ArithmeticOverflowError&) {
            c.Output.Rewind(mark);
            c.Warn(WarningCode::ObjectOutOfRange, o);
        }
    }
    EndLabel(c, count);
}

// The order of the tests matters. A request for graphics comes before everything; lines go before
// the rotation test because WriteLine handles any angle itself; what is left must stand at one of
// the four orientations the languages know, or it is drawn.
void SimpleCompiler::WriteObject(Context& c, const LabelObject& o) const
{
    if (OptimizationOf(o) == PrintOptimization::AlwaysGraphic) return WriteGraphic(c, o, WarningCode::GraphicRequested);
    if (const auto* line = ObjectAs<LineObject>(&o)) return WriteLine(c, *line);
    if (o.Kind() == ObjectKind::Image) return WriteGraphic(c, o, WarningCode::GraphicImage);
    const auto orientation = LabelLayout::ToOrientation(o.Rotation);
    if (!orientation) return WriteGraphic(c, o, WarningCode::GraphicRotation);

    const LabelPoint topLeft = LabelLayout::TopLeft(o, *orientation);
    // A side that rounds to 0 dots is kept at 1. The sides are the object's own until the swap
    // below: 400 by 100 turned by 90 degrees fills a box 100 wide and 400 high.
    DotBox box{c.Dots(topLeft.X), c.Dots(topLeft.Y), std::max(c.Dots(o.Width), 1), std::max(c.Dots(o.Height), 1)};
    if (IsSideways(*orientation)) std::swap(box.Width, box.Height);

    switch (o.Kind()) {
    case ObjectKind::Text: return WriteTextObject(c, *ObjectAs<TextObject>(&o), *orientation, box);
    case ObjectKind::Barcode: return WriteBarcodeObject(c, *ObjectAs<BarcodeObject>(&o), *orientation, box);
    case ObjectKind::Rectangle: return WriteRectangle(c, *ObjectAs<RectangleObject>(&o), box);
    case ObjectKind::Ellipse: return WriteEllipseObject(c, *ObjectAs<EllipseObject>(&o), box);
    case ObjectKind::Inverse:
        // The one kind here with no graphic to fall back on: a refusal leaves the object out and
        // warns.
        if (!WriteInverse(c, box.X, box.Y, box.Width, box.Height))
            c.Warn(WarningCode::ObjectNotSupportedYet, &o, DisplayName());
        return;
    case ObjectKind::Image:
    case ObjectKind::Line:
    case ObjectKind::Group: c.Warn(WarningCode::ObjectNotSupportedYet, &o, EnumName(o.Kind())); return;
    }
}

// A system font or inverse text can't be left to the printer's fonts and is drawn; bold, italic,
// underline and strikeout only warn, and the text prints without them.
void SimpleCompiler::WriteTextObject(Context& c, const TextObject& t, FieldOrientation orientation,
                                     const DotBox& box) const
{
    if (!t.Font.IsPrinterFont) return WriteGraphic(c, t, WarningCode::GraphicSystemFont);
    if (t.Inverse) return WriteGraphic(c, t, WarningCode::GraphicNoCommand);
    if (t.Bold || t.Italic || t.Underline || t.Strikeout) c.Warn(WarningCode::FontStyleIgnored, &t);

    const QString value = c.Resolve(&t, t.Source);
    // A point is 1/72 inch and an inch 25400 micrometres: 10 points are about 3528 micrometres,
    // some 28 dots at 203 dpi.
    const int32_t micrometres = SaturateToInt32(t.Font.SizePoints * 25400.0 / 72.0);
    const int32_t height = std::max(c.Dots(micrometres), 1);
    // CR LF is reduced to LF first, or each line would keep a CR at its end. An empty value still
    // gives one empty line.
    const QStringList lines = QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    if (!WriteText(c, TextField{t, orientation, box, lines, height})) WriteGraphic(c, t, WarningCode::GraphicNoCommand);
}

void SimpleCompiler::WriteBarcodeObject(Context& c, const BarcodeObject& b, FieldOrientation orientation,
                                        const DotBox& box) const
{
    const QString value = c.Resolve(&b, b.Source);
    PreparedBarcode prepared = BarcodeData::Prepare(b.Symbology, value, b.CheckDigit);
    // Data the symbology can't encode is reported and the barcode left out; a graphic of it is not
    // tried.
    if (!prepared.IsValid()) return c.Warn(ZplInternal::ProblemCode(prepared.Problem), &b, prepared.Argument);
    if (BarcodeLayout::BearerThickness(b) > 0) return WriteGraphic(c, b, WarningCode::GraphicNoCommand);

    BarcodeField field{b, orientation, box, value, std::move(prepared)};
    field.Module = std::clamp(c.Dots(b.XDimension), 1, 10);
    field.BarHeight = std::max(c.Dots(b.BarHeight), 1);
    field.ShowText = BarcodeLayout::ShowsHumanReadable(b);
    // Room above the bars is passed on only for an upright barcode; turned ones get 0.
    field.BarTop = orientation == FieldOrientation::Normal ? c.Dots(BarcodeLayout::BarsTop(b)) : 0;
    if (!WriteBarcode(c, field)) WriteGraphic(c, b, WarningCode::GraphicNoCommand);
}

void SimpleCompiler::WriteRectangle(Context& c, const RectangleObject& r, const DotBox& b) const
{
    // The shorter side is the largest thickness that makes sense: passing it to WriteBox asks for
    // a solid box, as for a fill, and an outline is held to it. A box of 40 by 10 is filled with
    // thickness 10.
    const int32_t g = std::max(std::min(b.Width, b.Height), 1);
    const int32_t radius = std::clamp(c.Dots(r.CornerRadius), 0, g / 2);
    bool written = true;
    switch (r.Fill) {
    case FillStyle::None: break;
    case FillStyle::Clear:
    case FillStyle::Solid:
        written = WriteBox(c, b.X, b.Y, b.Width, b.Height, g, r.Fill == FillStyle::Clear, radius);
        break;
    case FillStyle::DiagonalRight:
    case FillStyle::DiagonalLeft:
    case FillStyle::Vertical:
    case FillStyle::Horizontal:
    case FillStyle::Cross:
    case FillStyle::DiagonalCross:
    case FillStyle::Percent25:
    case FillStyle::Percent50:
    // A pattern draws the whole rectangle, outline included, so the outline step below must not
    // run.
    case FillStyle::Percent75: return WriteGraphic(c, r, WarningCode::GraphicNoCommand);
    }
    // Skipped when the fill was refused, as the graphic then brings the outline too. Dotted and
    // dashed outlines warn and go out solid.
    if (written && r.OutlineStyle != StrokeStyle::None) {
        if (r.OutlineStyle == StrokeStyle::Dot || r.OutlineStyle == StrokeStyle::Dash)
            c.Warn(WarningCode::StrokeStyleNotSupported, &r, EnumName(r.OutlineStyle));
        const int32_t t = std::clamp(c.Dots(r.OutlineThickness), 1, g);
        written = WriteBox(c, b.X, b.Y, b.Width, b.Height, t, r.OutlineStyle == StrokeStyle::Clear, radius);
    }
    // A fill already written stays; the graphic is drawn over it.
    if (!written) WriteGraphic(c, r, WarningCode::GraphicNoCommand);
}

void SimpleCompiler::WriteEllipseObject(Context& c, const EllipseObject& e, const DotBox& b) const
{
    if (e.Fill == FillStyle::None && e.OutlineStyle == StrokeStyle::Solid) {
        const int32_t t = std::clamp(c.Dots(e.OutlineThickness), 1, std::max(std::min(b.Width, b.Height), 1));
        if (WriteEllipse(c, b.X, b.Y, b.Width, b.Height, t)) return;
    }
    WriteGraphic(c, e, WarningCode::GraphicNoCommand);
}

void SimpleCompiler::WriteLine(Context& c, const LineObject& l) const
{
    if (l.Style == StrokeStyle::None) return;
    if (l.Style == StrokeStyle::Dot || l.Style == StrokeStyle::Dash)
        c.Warn(WarningCode::StrokeStyleNotSupported, &l, EnumName(l.Style));

    const int32_t t = std::max(c.Dots(l.Thickness), 1);
    const double a = l.Rotation * std::numbers::pi / 180.0;
    const int32_t x1 = c.Dots(l.X);
    const int32_t y1 = c.Dots(l.Y);
    // Width is the line's length, measured from X, Y along its rotation; a positive angle moves
    // the end towards larger y. Saturating holds an end too far away at the limit of the integer.
    const int32_t x2 = c.Dots(SaturateToInt32(l.X + std::cos(a) * l.Width));
    const int32_t y2 = c.Dots(SaturateToInt32(l.Y + std::sin(a) * l.Width));
    const bool white = l.Style == StrokeStyle::Clear;
    bool written = false;
    // Compares dots, not the angle, so a slightly tilted line whose ends fall on the same row or
    // column is sent as a box.
    if (x1 == x2 || y1 == y2) {
        // The side across the line would be 0, so the thickness replaces it: 200 dots level at
        // thickness 4 give a box of 200 by 4, which WriteBox gets with thickness 4 and so fills.
        // The thickness grows right or down from the line's points.
        const int32_t w = SaturateToInt32(static_cast<double>(std::max<int64_t>(std::llabs(int64_t{x2} - x1), t)));
        const int32_t h = SaturateToInt32(static_cast<double>(std::max<int64_t>(std::llabs(int64_t{y2} - y1), t)));
        written = WriteBox(c, std::min(x1, x2), std::min(y1, y2), w, h, std::min(w, h), white, 0);
    } else if (!white) {
        written = WriteDiagonal(c, x1, y1, x2, y2, t);
    }
    if (!written) WriteGraphic(c, l, WarningCode::GraphicNoCommand);
}

// Renders the object and sends the bitmap; code says why it is a graphic and is warned even on
// success. Failures only warn and leave the object out.
void SimpleCompiler::WriteGraphic(Context& c, const LabelObject& o, WarningCode code) const
{
    const auto* barcode = ObjectAs<BarcodeObject>(&o);
    const ValueSource* source = SourceOf(o);
    std::optional<QString> value;
    // Data a barcode can't encode is an error whichever way it would print.
    if (barcode) {
        value = c.Resolve(&o, *source);
        const PreparedBarcode prepared = BarcodeData::Prepare(barcode->Symbology, *value, barcode->CheckDigit);
        if (!prepared.IsValid()) return c.Warn(ZplInternal::ProblemCode(prepared.Problem), &o, prepared.Argument);
    }
    const auto renderer = GraphicOutput::Renderer;
    if (!renderer) return c.Warn(WarningCode::GraphicOutputNotAvailableYet, &o);
    // Other objects are resolved only once there is a renderer, so without one their values raise
    // no warnings; a barcode's value was resolved above.
    if (source && !barcode) value = c.Resolve(&o, *source);

    GraphicProblem problem = GraphicProblem::None;
    const auto graphic = renderer->Render(o, c.Document, value, c.Dpi, problem);
    if (graphic && graphic->Bitmap) {
        const MonoBitmap& bitmap = *graphic->Bitmap;
        if (!CanWriteBitmap(bitmap)) return c.Warn(WarningCode::GraphicEmpty, &o);
        // The renderer's offset can put the bitmap left of or above the page; it is then moved to
        // the edge whole, not cropped.
        const int64_t x = std::max<int64_t>(int64_t{c.Dots(o.X)} + graphic->OffsetX, 0);
        const int64_t y = std::max<int64_t>(int64_t{c.Dots(o.Y)} + graphic->OffsetY, 0);
        WriteBitmap(c, SaturateToInt32(static_cast<double>(x)), SaturateToInt32(static_cast<double>(y)), bitmap);
        // The argument is the bitmap's size in bytes: 100 rows of 25 bytes give 2500.
        c.Warn(code, &o, QString::number(int64_t{bitmap.Height()} * bitmap.BytesPerRow()));
        return;
    }
    std::optional<QString> argument;
    if (barcode && IsDefined(barcode->Symbology)) argument = SymbologyInfo::Get(barcode->Symbology).Name;
    WarningCode failure = WarningCode::GraphicEmpty;
    switch (problem) {
    case GraphicProblem::ImageNotFound: failure = WarningCode::ImageNotFound; break;
    case GraphicProblem::NoEncoder: failure = WarningCode::GraphicNoEncoder; break;
    case GraphicProblem::NotSupported: failure = WarningCode::ObjectNotSupportedYet; break;
    case GraphicProblem::None:
    case GraphicProblem::Empty: failure = WarningCode::GraphicEmpty; break;
    }
    c.Warn(failure, &o, argument);
}

bool SimpleCompiler::TextAbove(const BarcodeObject& barcode, bool shown)
{
    return shown && barcode.HumanReadable && barcode.HumanReadable->Position == HumanReadablePosition::Above;
}

bool SimpleCompiler::AutomaticCode128(const BarcodeObject& barcode)
{
    // A barcode without Code 128 details counts as automatic.
    const auto* details = DetailsAs<Code128Details>(barcode.Details);
    return !details || details->Subset == Code128Subset::Auto;
}

}  // namespace TarelBarcode::Core
