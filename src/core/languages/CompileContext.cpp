#include "core/languages/CompileContext.h"

#include "core/barcodes/SymbologyInfo.h"
#include "core/languages/PrintLayout.h"
#include "core/model/PrinterFonts.h"
#include "core/model/Units.h"
#include "core/model/Variables.h"
#include "core/values/ValueResolver.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace TarelBarcode::Core {

CompileContext::CompileContext(const LabelDocument& document, const PrintJob& job, const CompileOptions& options)
    : Document(document),
      Job(job),
      Options(options),
      Dpi(job.Dpi().value_or(document.Printer.Dpi))
{}

QString CompileContext::Resolve(const LabelObject* object, const ValueSource& source)
{
    const ResolvedValue r = ValueResolver::Resolve(source, Document, Job, LabelIndex);
    if (r.Error)
        Warn(WarningCode::FormulaError, object, source.VariableName);
    else if (r.Missing)
        Warn(WarningCode::VariableValueMissing, object, source.VariableName);
    return r.Text;
}

void CompileContext::Warn(WarningCode code, const LabelObject* object, std::optional<QString> argument)
{
    std::optional<QString> name;
    if (object) name = object->Name;
    Listed.Add(Warnings, PrintWarning::Of(code, std::move(name), std::move(argument)));
}

void CompileContext::Warn(const std::vector<PrintWarning>& warnings)
{
    for (const PrintWarning& w : warnings) Listed.Add(Warnings, w);
}

int32_t CompileContext::Dots(int32_t micrometres) const
{
    return UnitConverter::ToDots(micrometres, Dpi);
}

int32_t CompileContext::Dots(int64_t micrometres) const
{
    return Dots(SaturateToInt32(static_cast<double>(micrometres)));
}

DotBox CompileContext::BoxOf(const LabelObject& object, FieldOrientation orientation) const
{
    const LabelPoint topLeft = LabelLayout::TopLeft(object, orientation);
    DotBox box{Dots(topLeft.X), Dots(topLeft.Y), Dots(object.Width), Dots(object.Height)};
    if (CompileTools::IsSideways(orientation)) std::swap(box.Width, box.Height);
    return box;
}

std::optional<PlacedGraphic> CompileContext::Graphic(const LabelObject& o)
{
    const auto* barcode = ObjectAs<BarcodeObject>(&o);
    const ValueSource* source = PrintedSource(o);
    std::optional<QString> value;
    if (barcode) {
        value = Resolve(&o, *source);
        const PreparedBarcode prepared = BarcodeData::Prepare(*barcode, *value);
        if (!prepared.IsValid()) {
            Warn(CompileTools::ProblemCode(prepared.Problem), &o, prepared.Argument);
            return std::nullopt;
        }
        if (const auto corrected = BarcodeData::CorrectedCheckDigit(*barcode, *value))
            Warn(WarningCode::CheckDigitCorrected, &o, *corrected);
        // No drawing can show data the forced code set can't carry; the cause is named as in ZPL.
        if (!CompileTools::FitsForcedSubsetC(*barcode, *value)) {
            Warn(WarningCode::Code128SubsetCInvalidData, &o, *value);
            return std::nullopt;
        }
    }
    const auto& renderer = Options.Renderer;
    if (!renderer) {
        Warn(WarningCode::GraphicOutputNotAvailableYet, &o);
        return std::nullopt;
    }
    if (source && !barcode) value = Resolve(&o, *source);

    GraphicProblem problem = GraphicProblem::None;
    const auto graphic = renderer->Render(o, Document, value, Dpi, problem);
    if (graphic && graphic->Bitmap) {
        const int64_t x = std::max<int64_t>(int64_t{Dots(o.X)} + graphic->OffsetX, 0);
        const int64_t y = std::max<int64_t>(int64_t{Dots(o.Y)} + graphic->OffsetY, 0);
        return PlacedGraphic{graphic->Bitmap, SaturateToInt32(static_cast<double>(x)),
                             SaturateToInt32(static_cast<double>(y))};
    }
    std::optional<QString> argument;
    if (barcode && IsDefined(barcode->Symbology)) argument = SymbologyInfo::Get(barcode->Symbology).Name;
    Warn(CompileTools::GraphicFailure(problem), &o, argument);
    return std::nullopt;
}

PrintOptimization CompileTools::OptimizationOf(const LabelObject& o)
{
    if (const auto* t = ObjectAs<TextObject>(&o)) return t->PrintOptimization;
    if (const auto* b = ObjectAs<BarcodeObject>(&o)) return b->PrintOptimization;
    if (const auto* s = AsShape(&o)) return s->PrintOptimization;
    if (const auto* l = ObjectAs<LineObject>(&o)) return l->PrintOptimization;
    return PrintOptimization::PreferPrinterElement;
}

bool CompileTools::IsFixed(const LabelObject& object)
{
    const ValueSource* source = PrintedSource(object);
    return !source || source->Kind != ValueSourceKind::Variable;
}

bool CompileTools::IsSideways(FieldOrientation o)
{
    return o == FieldOrientation::Rotated90 || o == FieldOrientation::Rotated270;
}

WarningCode CompileTools::ProblemCode(BarcodeDataProblem problem)
{
    switch (problem) {
    case BarcodeDataProblem::Empty:
        return WarningCode::BarcodeDataEmpty;
    case BarcodeDataProblem::InvalidCharacters:
        return WarningCode::BarcodeInvalidCharacters;
    case BarcodeDataProblem::InvalidLength:
        return WarningCode::BarcodeInvalidLength;
    case BarcodeDataProblem::WrongCheckDigit:
        return WarningCode::BarcodeWrongCheckDigit;
    case BarcodeDataProblem::None:
    case BarcodeDataProblem::InvalidGs1:
        return WarningCode::BarcodeInvalidGs1;
    }
    return WarningCode::BarcodeInvalidGs1;
}

WarningCode CompileTools::GraphicFailure(GraphicProblem problem)
{
    switch (problem) {
    case GraphicProblem::ImageNotFound:
        return WarningCode::ImageNotFound;
    case GraphicProblem::NoEncoder:
        return WarningCode::GraphicNoEncoder;
    case GraphicProblem::NotSupported:
        return WarningCode::ObjectNotSupportedYet;
    case GraphicProblem::TooLarge:
        return WarningCode::ObjectTooLarge;
    case GraphicProblem::None:
    case GraphicProblem::Empty:
        return WarningCode::GraphicEmpty;
    }
    return WarningCode::GraphicEmpty;
}

std::vector<const CounterVariable*> CompileTools::CountersIn(const LabelDocument& document,
                                                             const std::vector<const ValueSource*>& sources)
{
    return ValueResolver::CountersBehind(document, sources);
}

std::vector<const ValueSource*> CompileTools::SourcesOf(const std::vector<const LabelObject*>& objects)
{
    std::vector<const ValueSource*> sources;
    for (const LabelObject* o : objects)
        if (const ValueSource* s = o ? PrintedSource(*o) : nullptr) sources.push_back(s);
    return sources;
}

int32_t CompileTools::CounterBatch(const std::vector<const CounterVariable*>& counters)
{
    int32_t batch = 0;
    for (const CounterVariable* c : counters) batch = std::gcd(batch, std::max(c->Repetition, 1));
    return std::max(batch, 1);
}

DotBox CompileTools::LineBar(const CompileContext& context, const LineObject& line, int32_t width, int32_t height,
                             bool level, bool upright)
{
    const double a = line.Rotation * std::numbers::pi / 180.0;
    const double left = std::min<double>(line.X, line.X + std::cos(a) * line.Width);
    const double top = std::min<double>(line.Y, line.Y + std::sin(a) * line.Width);
    // Across the thickness the line's own position, not an end whose sine or cosine is a hair off 0.
    const int32_t x =
        upright ? LabelLayout::LineEdgeDots(line.X, line.Thickness, context.Dpi) : context.Dots(SaturateToInt32(left));
    const int32_t y =
        level ? LabelLayout::LineEdgeDots(line.Y, line.Thickness, context.Dpi) : context.Dots(SaturateToInt32(top));
    return {x, y, width, height};
}

namespace {

struct PageDots {
    int64_t Width = 0;
    int64_t Length = 0;
};

PageDots PageOf(const CompileContext& c)
{
    return {c.Dots(PrintLayout::PageWidth(c.Document.Setup)), c.Dots(PrintLayout::PageLength(c.Document.Setup))};
}

int32_t ToInt32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

std::optional<CompileTools::PageBox> CompileTools::OnPage(const CompileContext& c, const DotBox& box, int32_t thickness,
                                                          int32_t radius)
{
    const PageDots page = PageOf(c);
    const int64_t x0 = box.X, y0 = box.Y, x1 = x0 + box.Width, y1 = y0 + box.Height;
    if (x1 <= 0 || y1 <= 0 || x0 >= page.Width || y0 >= page.Length) return std::nullopt;
    const bool solid = thickness >= std::min(box.Width, box.Height);
    const int64_t margin = (solid ? 0 : int64_t{thickness}) + 2 * int64_t{std::max(radius, 0)};
    const int64_t left = std::max(x0, -margin), top = std::max(y0, -margin);
    const int64_t right = std::min(x1, page.Width + margin), bottom = std::min(y1, page.Length + margin);
    if (left == x0 && top == y0 && right == x1 && bottom == y1) return PageBox{box, thickness};
    PageBox cut{{ToInt32(left), ToInt32(top), ToInt32(right - left), ToInt32(bottom - top)}, thickness};
    if (solid) cut.Thickness = std::min(cut.Box.Width, cut.Box.Height);
    return cut;
}

std::optional<CompileTools::Segment> CompileTools::OnPage(const CompileContext& c, const Segment& line,
                                                          int32_t thickness)
{
    const PageDots page = PageOf(c);
    const double margin = std::max(thickness, 1);
    const double x1 = line.X1, y1 = line.Y1, dx = double(line.X2) - x1, dy = double(line.Y2) - y1;
    // The part of the line within the page and its margin, as a share of its length from its start.
    double from = 0, to = 1;
    const auto keep = [&](double p, double q) {
        if (p == 0) return q >= 0;
        const double r = q / p;
        if (p < 0)
            from = std::max(from, r);
        else
            to = std::min(to, r);
        return from <= to;
    };
    if (!keep(-dx, x1 + margin) || !keep(dx, double(page.Width) + margin - x1) || !keep(-dy, y1 + margin)
        || !keep(dy, double(page.Length) + margin - y1))
        return std::nullopt;
    if (from == 0 && to == 1) return line;
    return Segment{ToInt32(std::llround(x1 + from * dx)), ToInt32(std::llround(y1 + from * dy)),
                   ToInt32(std::llround(x1 + to * dx)), ToInt32(std::llround(y1 + to * dy))};
}

qsizetype CompileTools::Utf8Length(QStringView text)
{
    const auto* units = reinterpret_cast<const char16_t*>(text.data());
    const qsizetype size = text.size();
    char16_t all = 0;
    for (qsizetype i = 0; i < size; ++i) all |= units[i];
    if (all < 0x80) return size;
    qsizetype length = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u < 0xE000) return -1;
        length += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
    }
    return length;
}

bool CompileTools::AsciiOnly(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
}

bool CompileTools::HasRightToLeft(const QString& text)
{
    const QList<uint> points = text.toUcs4();
    return std::any_of(points.begin(), points.end(), [](uint point) {
        switch (QChar::direction(static_cast<char32_t>(point))) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            return false;
        }
    });
}

void CompileTools::WarnMissingCharacters(CompileContext& context, const TextObject& text, const QString& value,
                                         const QString& language)
{
    if (PrinterFonts::HoldAll(value, language)) return;
    context.Warn(WarningCode::PrinterFontMissingCharacters, &text, PrinterFonts::Missing(value, language));
}

bool CompileTools::FitsForcedSubsetC(const BarcodeObject& barcode, const QString& value)
{
    const auto* details = DetailsAs<Code128Details>(barcode.Details);
    if (barcode.Symbology != Symbology::Code128 || !details || details->Subset != Code128Subset::C) return true;
    return value.size() % 2 == 0
        && std::all_of(value.begin(), value.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
}

bool CompileTools::NeedsGs1Separator(const PreparedBarcode& prepared)
{
    for (size_t i = 0; i + 1 < prepared.Gs1.size(); ++i)
        if (!prepared.Gs1[i].IsFixedLength()) return true;
    return false;
}

}  // namespace TarelBarcode::Core
