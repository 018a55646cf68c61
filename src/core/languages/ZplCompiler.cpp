#include "core/languages/ZplCompiler.h"

#include "core/barcodes/BarcodeData.h"
#include "core/barcodes/GraphicOutput.h"
#include "core/barcodes/SymbologyInfo.h"
#include "core/barcodes/ZplGraphics.h"
#include "core/languages/ZplInternal.h"
#include "core/values/ValueResolver.h"
#include "core/values/VariableEvaluator.h"
#include "core/model/Units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TarelBarcode::Core {

namespace {

QString N(int64_t v) { return QString::number(v); }

// "^GB" box; the colour is written when it is not black or a rounding follows.
QString Box(int32_t x, int32_t y, int32_t w, int32_t h, int32_t t, QChar colour, int32_t rounding)
{
    QString s = QStringLiteral("^FO%1,%2^GB%3,%4,%5").arg(x).arg(y).arg(std::max(w, t)).arg(std::max(h, t)).arg(t);
    if (colour != u'B' || rounding > 0) s += u',' + QString(colour);
    if (rounding > 0) s += u',' + N(rounding);
    return s + QStringLiteral("^FS\n");
}

bool IsPatterned(FillStyle fill)
{
    switch (fill) {
    case FillStyle::None:
    case FillStyle::Clear:
    case FillStyle::Solid: return false;
    case FillStyle::DiagonalRight:
    case FillStyle::DiagonalLeft:
    case FillStyle::Vertical:
    case FillStyle::Horizontal:
    case FillStyle::Cross:
    case FillStyle::DiagonalCross:
    case FillStyle::Percent25:
    case FillStyle::Percent50:
    case FillStyle::Percent75: return true;
    }
    return true;
}

bool IsSideways(FieldOrientation o) { return o == FieldOrientation::Rotated90 || o == FieldOrientation::Rotated270; }

struct DotBox {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t W = 0;
    int32_t H = 0;
};

// The object's turned box in dots.
DotBox BoxOf(const ZplCompiler::Context& c, const LabelObject& o, FieldOrientation orientation)
{
    const LabelPoint tl = LabelLayout::TopLeft(o, orientation);
    DotBox b{c.Dots(tl.X), c.Dots(tl.Y), c.Dots(o.Width), c.Dots(o.Height)};
    if (IsSideways(orientation)) std::swap(b.W, b.H);
    return b;
}

int32_t OutlineDots(const ZplCompiler::Context& c, const ShapeObject& s, int32_t m)
{
    const int32_t dots = c.Dots(s.OutlineThickness);
    return std::min(dots <= 0 ? 1 : dots, m);
}

QString Justification(TextAlignment a)
{
    switch (a) {
    case TextAlignment::Left: return QStringLiteral("L");
    case TextAlignment::Center: return QStringLiteral("C");
    case TextAlignment::Right: return QStringLiteral("R");
    case TextAlignment::Justify: return QStringLiteral("J");
    }
    return QStringLiteral("L");
}

PrintOptimization OptimizationOf(const LabelObject& o)
{
    if (const auto* t = ObjectAs<TextObject>(&o)) return t->PrintOptimization;
    if (const auto* b = ObjectAs<BarcodeObject>(&o)) return b->PrintOptimization;
    if (const auto* s = AsShape(&o)) return s->PrintOptimization;
    if (const auto* l = ObjectAs<LineObject>(&o)) return l->PrintOptimization;
    return PrintOptimization::PreferPrinterElement;
}

WarningCode ReasonCode(GraphicReason reason)
{
    switch (reason) {
    case GraphicReason::Image: return WarningCode::GraphicImage;
    case GraphicReason::Requested: return WarningCode::GraphicRequested;
    case GraphicReason::Rotation: return WarningCode::GraphicRotation;
    case GraphicReason::SystemFont: return WarningCode::GraphicSystemFont;
    case GraphicReason::NoCommand: return WarningCode::GraphicNoCommand;
    }
    return WarningCode::GraphicImage;
}

}  // namespace

// ---- context ----

ZplCompiler::Context::Context(const LabelDocument& document, const PrintJob& job)
    : Document(document), Job(job), Dpi(job.Dpi().value_or(document.Printer.Dpi))
{
}

void ZplCompiler::Context::Warn(WarningCode code, const LabelObject* object, std::optional<QString> argument)
{
    std::optional<QString> name;
    if (object) name = object->Name;
    PrintWarnings::Add(Warnings, PrintWarning::Of(code, std::move(name), std::move(argument)));
}

QString ZplCompiler::Context::Resolve(const LabelObject* object, const ValueSource& source)
{
    const auto r = ValueResolver::Resolve(source, Document, Job, LabelOffset);
    if (r.Error)
        Warn(WarningCode::FormulaError, object, source.VariableName);
    else if (r.Missing)
        Warn(WarningCode::VariableValueMissing, object, source.VariableName);
    if (NativeCounters && ValueResolver::IsFormulaWithCounter(Document, source)) NeedsComputerCount = true;
    return r.Text;
}

void ZplCompiler::Context::FieldData(const ValueSource* source, const QString& text, bool serialAllowed, bool raw)
{
    if (source && IsTidRead(Document, *source)) {
        Output += QStringLiteral("^FN9990");
        TidRead = true;
        return;
    }
    // Raw data is hexadecimal or prepared GS1 text (where "_" belongs to the command); anything
    // that could end the field or start a command is escaped all the same.
    const bool rawSafe = std::none_of(text.begin(), text.end(),
                                      [](QChar ch) { return ch == u'^' || ch == u'~' || ch.unicode() < 32; });
    const QString data = raw && rawSafe ? QStringLiteral("^FD") + text : EscapedFieldData(text);
    std::optional<QString> serial;
    if (source) serial = Serialization(*this, *source);
    if (serial && !serialAllowed) {
        NeedsComputerCount = true;
        serial.reset();
    }
    if (StorageMode && source && source->Kind == ValueSourceKind::Variable) {
        const QString fn = QStringLiteral("^FN") + N(++FieldCounter);
        Output += fn;
        RecallFields += fn + data + serial.value_or(QString()) + QStringLiteral("^FS\n");
        return;
    }
    Output += data + serial.value_or(QString());
}

void ZplCompiler::Context::BeginLabel()
{
    FieldCounter = 0;
    TidRead = false;
    RecallFields.clear();
}

CompileResult ZplCompiler::Context::Result() const
{
    CompileResult r;
    if (StorageMode) {
        r.Text = Job.IncludeStoredFormat() ? StoredFormat + Recall : Recall;
        r.StoredFormat = StoredFormat;
        r.Recall = Recall;
    } else {
        r.Text = Output;
    }
    r.Data = r.Text.toUtf8();
    r.Warnings = Warnings;
    return r;
}

int32_t ZplCompiler::Context::Dots(int32_t micrometres) const { return UnitConverter::ToDots(micrometres, Dpi); }

int32_t ZplCompiler::Context::Dots(int64_t micrometres) const
{
    return Dots(SaturateToInt32(static_cast<double>(micrometres)));
}

// ---- text helpers ----

bool ZplCompiler::NeedsEscaping(const QString& text)
{
    for (const QChar c : text)
        if (c == u'^' || c == u'~' || c == u'_' || c.unicode() < 32) return true;
    return false;
}

QString ZplCompiler::EscapedFieldData(const QString& text)
{
    if (!NeedsEscaping(text)) return QStringLiteral("^FD") + text;
    QString s = QStringLiteral("^FH_^FD");
    s.reserve(s.size() + text.size() * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 32 || u == u'^' || u == u'_' || u == u'~')
            s += u'_' + QStringLiteral("%1").arg(static_cast<int>(u), 2, 16, QLatin1Char('0')).toUpper();
        else
            s += c;
    }
    return s;
}

QString ZplCompiler::OrientationLetter(FieldOrientation orientation)
{
    switch (orientation) {
    case FieldOrientation::Normal: return QStringLiteral("N");
    case FieldOrientation::Rotated90: return QStringLiteral("R");
    case FieldOrientation::Inverted180: return QStringLiteral("I");
    case FieldOrientation::Rotated270: return QStringLiteral("B");
    }
    return QStringLiteral("N");
}

// ---- pipeline ----

CompileResult ZplCompiler::Compile(const LabelDocument& document, const PrintJob& job) const
{
    const PrintLayout::Page page = PrintLayout::Prepare(document);
    const int32_t quantity = std::max(job.Quantity(), 1);
    const auto counters = CountersInUse(document, page.Objects);

    if (document.Storage.Enabled) return CompileStored(document, job, page, quantity, counters);

    if (counters.empty() || quantity == 1) {
        Context c(document, job);
        WriteHeader(c);
        WriteFormat(c, page, 0, N(quantity));
        return c.Result();
    }

    if (!NativeCounterProblem(document, job, counters, quantity)) {
        Context c(document, job);
        c.NativeCounters = true;
        WriteHeader(c);
        const int32_t r = std::max(counters.front()->Repetition, 1);
        WriteFormat(c, page, 0, r < 2 ? N(quantity) : N(quantity) + QStringLiteral(",0,") + N(r) + QStringLiteral(",N"));
        if (!c.NeedsComputerCount) return c.Result();
    }

    Context c(document, job);
    for (const auto* counter : counters) c.Warn(WarningCode::CounterByComputer, nullptr, counter->Name);
    WriteHeader(c);
    const int64_t batch = ComputerBatch(counters);
    for (int64_t start = 0; start < quantity; start += batch)
        WriteFormat(c, page, static_cast<int32_t>(start), N(std::min<int64_t>(batch, quantity - start)));
    return c.Result();
}

void ZplCompiler::WriteHeader(Context& c)
{
    if (const auto d = c.Document.PrintDefaults.Darkness)
        c.Output += QStringLiteral("~SD%1\n").arg(std::clamp(*d, 0, 30), 2, 10, QLatin1Char('0'));
}

void ZplCompiler::WriteFormat(Context& c, const PrintLayout::Page& page, int32_t labelOffset,
                              const QString& quantityText)
{
    c.LabelOffset = labelOffset;
    c.Output += QStringLiteral("^XA\n");
    WriteSetup(c, page);
    WriteObjects(c, page);
    c.Output += QStringLiteral("^PQ") + quantityText + u'\n';
    c.Output += QStringLiteral("^XZ\n");
}

void ZplCompiler::WriteSetup(Context& c, const PrintLayout::Page& page)
{
    const auto& d = c.Document;
    c.Output += QStringLiteral("^CI28\n");
    c.Output += QStringLiteral("^PW") + N(c.Dots(page.PageWidth)) + u'\n';
    c.Output += QStringLiteral("^LL") + N(c.Dots(page.PageLength)) + u'\n';
    c.Output += QStringLiteral("^LH0,0\n");
    if (d.Setup.Rotated180) c.Output += QStringLiteral("^POI\n");
    if (d.PrintDefaults.Speed) c.Output += QStringLiteral("^PR") + N(*d.PrintDefaults.Speed) + u'\n';
    if (d.PrintDefaults.Sensing) {
        switch (*d.PrintDefaults.Sensing) {
        case MediaSensing::BlackMark: c.Output += QStringLiteral("^MNM\n"); break;
        case MediaSensing::Continuous: c.Output += QStringLiteral("^MNN\n"); break;
        case MediaSensing::Gap: c.Output += QStringLiteral("^MNY\n"); break;
        }
    }
    if (d.PrintDefaults.Method) {
        switch (*d.PrintDefaults.Method) {
        case PrintMethod::ThermalTransfer: c.Output += QStringLiteral("^MTT\n"); break;
        case PrintMethod::DirectThermal: c.Output += QStringLiteral("^MTD\n"); break;
        }
    }
}

void ZplCompiler::WriteObjects(Context& c, const PrintLayout::Page& page)
{
    c.BeginLabel();
    WriteRfid(c);
    for (const LabelObject* o : page.Objects) {
        if (!o) continue;
        // Numbers beyond the printer's dots cost only their object, which leaves nothing behind.
        const qsizetype mark = c.Output.size();
        try {
            WriteObject(c, *o);
        } catch (const ArithmeticOverflowError&) {
            c.Output.truncate(mark);
            c.Warn(WarningCode::ObjectOutOfRange, o);
        }
    }
    if (c.TidRead) WriteTidRead(c);
}

void ZplCompiler::WriteObject(Context& c, const LabelObject& o)
{
    switch (o.Kind()) {
    case ObjectKind::Text:
        WriteText(c, *ObjectAs<TextObject>(&o));
        break;
    case ObjectKind::Barcode:
        WriteBarcode(c, *ObjectAs<BarcodeObject>(&o));
        break;
    case ObjectKind::Rectangle:
        WriteRectangle(c, *ObjectAs<RectangleObject>(&o));
        break;
    case ObjectKind::Line:
        WriteLine(c, *ObjectAs<LineObject>(&o));
        break;
    case ObjectKind::Ellipse:
        WriteEllipse(c, *ObjectAs<EllipseObject>(&o));
        break;
    case ObjectKind::Inverse:
        WriteInverse(c, *ObjectAs<InverseObject>(&o));
        break;
    case ObjectKind::Image:
        WriteGraphic(c, o, GraphicReason::Image);
        break;
    case ObjectKind::Group:
        c.Warn(WarningCode::ObjectNotSupportedYet, &o, EnumName(o.Kind()));
        break;
    }
}

// ---- text and shapes ----

void ZplCompiler::WriteText(Context& c, const TextObject& t)
{
    if (t.PrintOptimization == PrintOptimization::AlwaysGraphic) return WriteGraphic(c, t, GraphicReason::Requested);
    if (!t.Font.IsPrinterFont) return WriteGraphic(c, t, GraphicReason::SystemFont);
    const auto orientation = LabelLayout::ToOrientation(t.Rotation);
    if (!orientation) return WriteGraphic(c, t, GraphicReason::Rotation);
    if (t.Italic || t.Underline || t.Strikeout) c.Warn(WarningCode::FontStyleIgnored, &t);

    const QString value = c.Resolve(&t, t.Source);
    const int32_t h = std::max(c.Dots(SaturateToInt32(t.Font.SizePoints * 25400.0 / 72.0)), 1);
    const int32_t w = std::max(SaturateToInt32(static_cast<double>(h) * std::clamp(t.WidthScale, 50, 200) / 100.0), 1);
    const DotBox box = BoxOf(c, t, *orientation);

    const bool inverse = t.Inverse && t.Width >= 1 && t.Height >= 1;
    if (t.Inverse && !inverse) c.Warn(WarningCode::InverseTextNeedsSize, &t);
    if (inverse) c.Output += Box(box.X, box.Y, box.W, box.H, std::min(box.W, box.H), u'B', 0);

    QStringList lines = QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    const bool block = lines.size() >= 2 || t.Alignment != TextAlignment::Left;

    c.Output += QStringLiteral("^FO%1,%2^A0%3,%4,%5").arg(box.X).arg(box.Y).arg(OrientationLetter(*orientation)).arg(h).arg(w);
    if (block) {
        // The block wraps within the designed box, whose width runs along the lines at every angle.
        c.Output += QStringLiteral("^FB%1,%2,%3,%4")
                        .arg(std::max(c.Dots(t.Width), 1))
                        .arg(lines.size())
                        .arg(c.Dots(t.LineSpacing))
                        .arg(Justification(t.Alignment));
        // Inside a block "\&" breaks the line, so a backslash of the text must be doubled.
        for (auto& line : lines) line.replace(u'\\', QStringLiteral("\\\\"));
    }
    if (inverse) c.Output += QStringLiteral("^FR");
    const QString text = lines.join(QStringLiteral("\\&"));
    const bool serial = lines.size() == 1 && !NeedsEscaping(text) && text == value;
    c.FieldData(&t.Source, text, serial, false);
    c.Output += QStringLiteral("^FS\n");
}

void ZplCompiler::WriteRectangle(Context& c, const RectangleObject& r)
{
    if (r.PrintOptimization == PrintOptimization::AlwaysGraphic) return WriteGraphic(c, r, GraphicReason::Requested);
    const auto orientation = LabelLayout::ToOrientation(r.Rotation);
    if (!orientation) return WriteGraphic(c, r, GraphicReason::Rotation);
    const DotBox b = BoxOf(c, r, *orientation);
    const int32_t m = std::max(std::min(b.W, b.H), 1);
    const int32_t rounding =
        r.CornerRadius <= 0 ? 0 : std::clamp(SaturateToInt32(c.Dots(r.CornerRadius) * 16.0 / m), 1, 8);

    if (r.Fill == FillStyle::Clear || r.Fill == FillStyle::Solid)
        c.Output += Box(b.X, b.Y, b.W, b.H, m, r.Fill == FillStyle::Clear ? u'W' : u'B', rounding);
    else if (IsPatterned(r.Fill))
        c.Warn(WarningCode::FillStyleNotSupported, &r, EnumName(r.Fill));

    if (r.OutlineStyle == StrokeStyle::None) return;
    if (r.OutlineStyle == StrokeStyle::Dot || r.OutlineStyle == StrokeStyle::Dash)
        c.Warn(WarningCode::StrokeStyleNotSupported, &r, EnumName(r.OutlineStyle));
    const int32_t t = OutlineDots(c, r, m);
    c.Output += Box(b.X, b.Y, b.W, b.H, t, r.OutlineStyle == StrokeStyle::Clear ? u'W' : u'B', rounding);
}

void ZplCompiler::WriteEllipse(Context& c, const EllipseObject& e)
{
    if (e.PrintOptimization == PrintOptimization::AlwaysGraphic) return WriteGraphic(c, e, GraphicReason::Requested);
    const auto orientation = LabelLayout::ToOrientation(e.Rotation);
    if (!orientation) return WriteGraphic(c, e, GraphicReason::Rotation);
    if (IsPatterned(e.Fill)) c.Warn(WarningCode::FillStyleNotSupported, &e, EnumName(e.Fill));
    if (e.OutlineStyle == StrokeStyle::Dot || e.OutlineStyle == StrokeStyle::Dash)
        c.Warn(WarningCode::StrokeStyleNotSupported, &e, EnumName(e.OutlineStyle));

    const DotBox b = BoxOf(c, e, *orientation);
    const int32_t m = std::max(std::min(b.W, b.H), 1);
    const auto ellipse = [&](int32_t t, QChar colour) {
        QString s = QStringLiteral("^FO%1,%2^GE%3,%4,%5").arg(b.X).arg(b.Y).arg(std::max(b.W, t)).arg(std::max(b.H, t)).arg(t);
        if (colour != u'B') s += u',' + QString(colour);
        c.Output += s + QStringLiteral("^FS\n");
    };
    if (e.Fill == FillStyle::Clear || e.Fill == FillStyle::Solid) ellipse((m + 1) / 2, e.Fill == FillStyle::Clear ? u'W' : u'B');
    if (e.OutlineStyle != StrokeStyle::None)
        ellipse(OutlineDots(c, e, m), e.OutlineStyle == StrokeStyle::Clear ? u'W' : u'B');
}

void ZplCompiler::WriteLine(Context& c, const LineObject& l)
{
    if (l.PrintOptimization == PrintOptimization::AlwaysGraphic) return WriteGraphic(c, l, GraphicReason::Requested);
    if (l.Style == StrokeStyle::Dot || l.Style == StrokeStyle::Dash)
        c.Warn(WarningCode::StrokeStyleNotSupported, &l, EnumName(l.Style));
    if (l.Style == StrokeStyle::None) return;

    const double a = l.Rotation * std::numbers::pi / 180.0;
    const double x1 = l.X;
    const double y1 = l.Y;
    const double x2 = x1 + std::cos(a) * l.Width;
    const double y2 = y1 + std::sin(a) * l.Width;
    const int32_t left = c.Dots(SaturateToInt32(std::min(x1, x2)));
    const int32_t top = c.Dots(SaturateToInt32(std::min(y1, y2)));
    const int32_t dx = c.Dots(SaturateToInt32(std::abs(x2 - x1)));
    const int32_t dy = c.Dots(SaturateToInt32(std::abs(y2 - y1)));
    const int32_t t = std::max(c.Dots(l.Thickness), 1);
    const int32_t w = std::max(dx, t);
    const int32_t h = std::max(dy, t);
    const QChar colour = l.Style == StrokeStyle::Clear ? u'W' : u'B';
    if (dx == 0 || dy == 0) {
        c.Output += Box(left, top, w, h, t, colour, 0);
        return;
    }
    c.Output += QStringLiteral("^FO%1,%2^GD%3,%4,%5,%6,%7^FS\n")
                    .arg(left)
                    .arg(top)
                    .arg(w)
                    .arg(h)
                    .arg(t)
                    .arg(colour)
                    .arg(QChar((y2 - y1) * (x2 - x1) > 0 ? u'L' : u'R'));
}

void ZplCompiler::WriteInverse(Context& c, const InverseObject& inv)
{
    const auto orientation = LabelLayout::ToOrientation(inv.Rotation);
    if (!orientation) return WriteGraphic(c, inv, GraphicReason::Rotation);
    DotBox b = BoxOf(c, inv, *orientation);
    if (b.W <= 0) b.W = 1;
    if (b.H <= 0) b.H = 1;
    c.Output += QStringLiteral("^FO%1,%2^FR^GB%3,%4,%5^FS\n").arg(b.X).arg(b.Y).arg(b.W).arg(b.H).arg(std::max(std::min(b.W, b.H), 1));
}

// ---- graphic fallback ----

void ZplCompiler::WriteGraphic(Context& c, const LabelObject& o, GraphicReason reason)
{
    const bool printerOnly = reason == GraphicReason::Rotation || reason == GraphicReason::SystemFont
                             || reason == GraphicReason::NoCommand;
    if (printerOnly && OptimizationOf(o) == PrintOptimization::AlwaysPrinterElement) {
        c.Warn(WarningCode::PrinterElementNotPossible, &o);
        return;
    }
    const auto renderer = GraphicOutput::Renderer;
    if (!renderer) {
        c.Warn(WarningCode::GraphicOutputNotAvailableYet, &o);
        return;
    }
    const auto* barcode = ObjectAs<BarcodeObject>(&o);
    const ValueSource* source = nullptr;
    if (const auto* t = ObjectAs<TextObject>(&o)) source = &t->Source;
    if (barcode) source = &barcode->Source;
    if (const auto* img = ObjectAs<ImageObject>(&o); img && img->Source.Kind == ValueSourceKind::Variable)
        source = &img->Source;

    std::optional<QString> value;
    if (source) value = c.Resolve(&o, *source);
    if (barcode) {
        const PreparedBarcode prepared = BarcodeData::Prepare(barcode->Symbology, value.value_or(QString()), barcode->CheckDigit);
        if (!prepared.IsValid()) {
            c.Warn(ZplInternal::ProblemCode(prepared.Problem), &o, prepared.Argument);
            return;
        }
    }
    if (c.NativeCounters && source && Serialization(c, *source)) c.NeedsComputerCount = true;

    GraphicProblem problem = GraphicProblem::None;
    const auto graphic = renderer->Render(o, c.Document, value, c.Dpi, problem);
    if (graphic && graphic->Bitmap) {
        const QString field = ZplGraphics::GraphicField(*graphic->Bitmap);
        const int64_t x = std::max<int64_t>(int64_t{c.Dots(o.X)} + graphic->OffsetX, 0);
        const int64_t y = std::max<int64_t>(int64_t{c.Dots(o.Y)} + graphic->OffsetY, 0);
        const QString line = QStringLiteral("^FO%1,%2").arg(x).arg(y) + field + QStringLiteral("^FS\n");
        if (c.StorageMode && source && source->Kind == ValueSourceKind::Variable)
            c.RecallFields += line;
        else
            c.Output += line;
        c.Warn(ReasonCode(reason), &o, N(field.size()));
        return;
    }
    std::optional<QString> argument;
    if (barcode && IsDefined(barcode->Symbology)) argument = SymbologyInfo::Get(barcode->Symbology).Name;
    WarningCode code = WarningCode::GraphicEmpty;
    switch (problem) {
    case GraphicProblem::ImageNotFound: code = WarningCode::ImageNotFound; break;
    case GraphicProblem::NoEncoder: code = WarningCode::GraphicNoEncoder; break;
    case GraphicProblem::NotSupported: code = WarningCode::ObjectNotSupportedYet; break;
    case GraphicProblem::None:
    case GraphicProblem::Empty: code = WarningCode::GraphicEmpty; break;
    }
    c.Warn(code, &o, argument);
}

}  // namespace TarelBarcode::Core
