#include "core/languages/ZplCompiler.h"

#include "core/languages/ZplStoredGraphics.h"

#include "core/barcodes/BarcodeData.h"
#include "core/barcodes/SymbologyInfo.h"
#include "core/barcodes/ZplGraphics.h"
#include "core/languages/GraphicRenderer.h"
#include "core/model/PrinterFonts.h"
#include "core/model/TextWrap.h"
#include "core/model/Units.h"
#include "core/values/ValueResolver.h"
#include "core/values/VariableEvaluator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TarelBarcode::Core {

namespace {

// The text's length in UTF-8, as toUtf8 writes it.
qsizetype Utf8Size(QStringView text)
{
    const qsizetype length = CompileTools::Utf8Length(text);
    return length >= 0 ? length : text.toUtf8().size();
}

using CommandText::N;

// "^GB" box; the colour is written when it is not black or a rounding follows.
QString GraphicBox(int32_t x, int32_t y, int32_t w, int32_t h, int32_t t, QChar colour, int32_t rounding)
{
    QString s = QStringLiteral("^FO%1,%2^GB%3,%4,%5").arg(x).arg(y).arg(std::max(w, t)).arg(std::max(h, t)).arg(t);
    if (colour != u'B' || rounding > 0) s += u',' + QString(colour);
    if (rounding > 0) s += u',' + N(rounding);
    return s + QStringLiteral("^FS\n");
}

// GraphicBox of the part on the page (CompileTools::OnPage); nothing when it is off the page. A
// rounded box stays whole: the printer rounds its corners by a share of its shorter side.
QString BoxOnPage(const ZplCompiler::Context& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t t, QChar colour,
                  int32_t rounding)
{
    if (rounding > 0) return GraphicBox(x, y, w, h, t, colour, rounding);
    const auto cut = CompileTools::OnPage(c, DotBox{x, y, std::max(w, t), std::max(h, t)}, t);
    if (!cut) return {};
    return GraphicBox(cut->Box.X, cut->Box.Y, cut->Box.Width, cut->Box.Height, cut->Thickness, colour, 0);
}

int32_t OutlineDots(const ZplCompiler::Context& c, const ShapeObject& s, int32_t m)
{
    const int32_t dots = c.Dots(s.OutlineThickness);
    return std::min(dots <= 0 ? 1 : dots, m);
}

QString Justification(TextAlignment a)
{
    switch (a) {
    case TextAlignment::Left:
        return QStringLiteral("L");
    case TextAlignment::Center:
        return QStringLiteral("C");
    case TextAlignment::Right:
        return QStringLiteral("R");
    case TextAlignment::Justify:
        return QStringLiteral("J");
    }
    return QStringLiteral("L");
}

}  // namespace

// ---- context ----

QString ZplCompiler::Context::Resolve(const LabelObject* object, const ValueSource& source)
{
    const QString text = CompileContext::Resolve(object, source);
    if (NativeCounters && ValueResolver::IsFormulaWithCounter(Document, source)) NeedsComputerCount = true;
    return text;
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
    const bool rawSafe =
        std::none_of(text.begin(), text.end(), [](QChar ch) { return ch == u'^' || ch == u'~' || ch.unicode() < 32; });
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

void ZplCompiler::Context::MarkValue(const ValueSource* source, SlotKind kind, const QString& value)
{
    if (!Slots) return;
    const bool recalled = StorageMode && source;
    const QStringView code = recalled ? QStringView(RecallFields) : QStringView(Output);
    const QStringView end = recalled ? u"^FS\n" : u"";
    const qsizetype to = code.size() - end.size();
    const qsizetype from = to - value.size();
    if (from < 0 || !code.endsWith(end) || code.sliced(from, value.size()) != value) return;
    Slots->push_back({source, kind, from, to});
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
    if (Cached && Cached->FirstSize.load(std::memory_order_relaxed) == 0)
        Cached->FirstSize.store(StorageMode ? StoredFormat.size() + Recall.size() : Output.size(),
                                std::memory_order_relaxed);
    if (StorageMode) {
        r.Text = Job.IncludeStoredFormat() ? StoredFormat + Recall : Recall;
        r.StoredFormat = StoredFormat;
        r.Recall = Recall;
    } else {
        r.Text = Output;
    }
    r.Data = r.Text.toUtf8();
    r.Warnings = Warnings;
    // The ends are counted in characters: in bytes they lie further on past characters beyond ASCII.
    const QString& code = StorageMode ? Recall : Output;
    const bool ascii = r.Data.size() == r.Text.size();
    const bool stored = StorageMode && Job.IncludeStoredFormat();
    const qsizetype before = !stored ? 0 : ascii ? StoredFormat.size() : Utf8Size(StoredFormat);
    qsizetype characters = 0, bytes = before;
    for (const LabelEnd& format : Formats) {
        bytes +=
            ascii ? format.End - characters : Utf8Size(QStringView(code).sliced(characters, format.End - characters));
        characters = format.End;
        AddLabelEnd(r.LabelEnds, bytes, format.Labels);
    }
    CloseLabelEnds(r.LabelEnds, r.Data.size());
    return r;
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

void ZplCompiler::AppendNumber(QString& text, int64_t v)
{
    char16_t digits[24];
    char16_t* end = digits + std::size(digits);
    char16_t* p = end;
    // Negative through unsigned, so that the smallest value has its digits too.
    uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    do {
        *--p = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (v < 0) *--p = u'-';
    text.append(QStringView(p, end - p));
}

void ZplCompiler::AppendOrigin(QString& text, int64_t x, int64_t y)
{
    text += u"^FO";
    AppendNumber(text, x);
    text += u',';
    AppendNumber(text, y);
}

QString ZplCompiler::OrientationLetter(FieldOrientation orientation)
{
    switch (orientation) {
    case FieldOrientation::Normal:
        return QStringLiteral("N");
    case FieldOrientation::Rotated90:
        return QStringLiteral("R");
    case FieldOrientation::Inverted180:
        return QStringLiteral("I");
    case FieldOrientation::Rotated270:
        return QStringLiteral("B");
    }
    return QStringLiteral("N");
}

// ---- pipeline ----

ZplCompiler::Parts* ZplCompiler::PartsFor(const LabelDocument& document, const PrintJob& job,
                                          const CompileOptions& options)
{
    if (!options.Parts) return nullptr;
    Parts* parts = options.Parts->For<Parts>(document, job.Dpi().value_or(document.Printer.Dpi));
    if (parts && !parts->Ready) {
        parts->Page = PrintLayout::Prepare(document);
        parts->Counters = CountersInUse(document, parts->Page.Objects);
        parts->Ready = true;
    }
    return parts;
}

CompileResult ZplCompiler::Compile(const LabelDocument& document, const PrintJob& job,
                                   const CompileOptions& options) const
{
    const Parts* parts = PartsFor(document, job, options);
    PrintLayout::Page own;
    std::vector<const CounterVariable*> found;
    if (!parts) {
        own = PrintLayout::Prepare(document);
        found = CountersInUse(document, own.Objects);
    }
    const PrintLayout::Page& page = parts ? parts->Page : own;
    const auto& counters = parts ? parts->Counters : found;
    const int32_t quantity = std::max(job.Quantity(), 1);

    if (document.Storage.Enabled) return CompileStored(document, job, options, page, quantity, counters);

    if (counters.empty() || quantity == 1) {
        Context c(document, job, options);
        WriteHeader(c);
        EachFormat(quantity, quantity,
                   [&](int32_t first, int64_t labels) { WriteFormat(c, page, first, N(labels), labels); });
        return c.Result();
    }

    if (!NativeCounterProblem(document, job, counters, quantity)) {
        Context c(document, job, options);
        c.NativeCounters = true;
        WriteHeader(c);
        const int32_t r = std::max(counters.front()->Repetition, 1);
        WriteFormat(c, page, 0, r < 2 ? N(quantity) : N(quantity) + QStringLiteral(",0,") + N(r) + QStringLiteral(",N"),
                    quantity);
        if (!c.NeedsComputerCount) return c.Result();
    }

    Context c(document, job, options);
    for (const auto* counter : counters) c.Warn(WarningCode::CounterByComputer, nullptr, counter->Name);
    WriteHeader(c);
    EachFormat(quantity, CompileTools::CounterBatch(counters),
               [&](int32_t first, int64_t labels) { WriteFormat(c, page, first, N(labels), labels); });
    return c.Result();
}

void ZplCompiler::WriteHeader(Context& c)
{
    if (c.Cached && c.Output.isEmpty()) c.Output.reserve(c.Cached->FirstSize.load(std::memory_order_relaxed) + 64);
    if (const auto d = c.Document.PrintDefaults.Darkness)
        c.Output += QStringLiteral("~SD%1\n").arg(std::clamp(*d, 0, 30), 2, 10, QLatin1Char('0'));
}

void ZplCompiler::WriteFormat(Context& c, const PrintLayout::Page& page, int32_t labelOffset,
                              const QString& quantityText, int64_t labels)
{
    c.LabelIndex = labelOffset;
    c.Output += QStringLiteral("^XA\n");
    WriteSetup(c, page);
    WriteObjects(c, page);
    c.Output += u"^PQ";
    c.Output += quantityText;
    c.MarkValue(nullptr, Context::SlotKind::Copies, quantityText);
    c.Output += u"\n^XZ\n";
    c.Formats.push_back({c.Output.size(), SaturatedCount(labels)});
}

void ZplCompiler::WriteSetup(Context& c, const PrintLayout::Page& page)
{
    if (c.Cached && c.Cached->Setup) {
        c.Output += *c.Cached->Setup;
        return;
    }
    const qsizetype start = c.Output.size();
    WriteSetupLines(c, page);
    if (c.Cached) c.Cached->Setup = c.Output.mid(start);
}

void ZplCompiler::WriteSetupLines(Context& c, const PrintLayout::Page& page)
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
        case MediaSensing::BlackMark:
            c.Output += QStringLiteral("^MNM\n");
            break;
        case MediaSensing::Continuous:
            c.Output += QStringLiteral("^MNN\n");
            break;
        case MediaSensing::Gap:
            c.Output += QStringLiteral("^MNY\n");
            break;
        }
    }
    if (d.PrintDefaults.Method) {
        switch (*d.PrintDefaults.Method) {
        case PrintMethod::ThermalTransfer:
            c.Output += QStringLiteral("^MTT\n");
            break;
        case PrintMethod::DirectThermal:
            c.Output += QStringLiteral("^MTD\n");
            break;
        }
    }
}

void ZplCompiler::WriteObjects(Context& c, const PrintLayout::Page& page)
{
    c.BeginLabel();
    WriteRfid(c);
    const auto write = [&](const LabelObject& o) { WriteObject(c, o); };
    if (c.Cached && &page == &c.Cached->Page)
        CompileTools::WriteEach(c, page.Objects, c.Output, c.Cached->Objects, write);
    else
        CompileTools::WriteEach(c, page.Objects, c.Output, write);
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
        WriteGraphic(c, o, WarningCode::GraphicImage);
        break;
    case ObjectKind::Group:
        c.Warn(WarningCode::ObjectNotSupportedYet, &o, EnumName(o.Kind()));
        break;
    }
}

// ---- text and shapes ----

void ZplCompiler::WriteText(Context& c, const TextObject& t)
{
    if (t.PrintOptimization == PrintOptimization::AlwaysGraphic)
        return WriteGraphic(c, t, WarningCode::GraphicRequested);
    if (!t.Font.IsPrinterFont) return WriteGraphic(c, t, WarningCode::GraphicSystemFont);
    const auto orientation = LabelLayout::ToOrientation(t.Rotation);
    if (!orientation) return WriteGraphic(c, t, WarningCode::GraphicRotation);
    if (t.Italic || t.Underline || t.Strikeout) c.Warn(WarningCode::FontStyleIgnored, &t);

    const QString value = c.Resolve(&t, t.Source);
    if (CompileTools::HasRightToLeft(value)) return WriteGraphic(c, t, WarningCode::GraphicRightToLeft);
    const int32_t designed = std::max(c.Dots(SaturateToInt32(t.Font.SizePoints * 25400.0 / 72.0)), 1);
    const int32_t designedWidth =
        std::max(SaturateToInt32(static_cast<double>(designed) * t.PrintedWidthScale() / 100.0), 1);
    // A bitmap font prints whole multiples of its cell, 1 to 10; font 0 any size within ^A's range.
    const std::optional<PrinterFonts::BitmapCell> cell =
        t.Font.PrinterFontId ? PrinterFonts::Bitmap(*t.Font.PrinterFontId) : std::nullopt;
    const int32_t h =
        cell ? std::clamp(designed, cell->Height, 10 * cell->Height) : std::clamp(designed, MinFontDots, MaxFontDots);
    const int32_t w = cell ? std::clamp(designedWidth, cell->Width, 10 * cell->Width)
                           : std::clamp(designedWidth, MinFontDots, MaxFontDots);
    if (h != designed || w != designedWidth) c.Warn(WarningCode::TextSizeApproximated, &t, N(h));
    const DotBox box = c.BoxOf(t, *orientation);

    const bool inverse = t.Inverse && t.Width >= 1 && t.Height >= 1;
    if (t.Inverse && !inverse) c.Warn(WarningCode::InverseTextNeedsSize, &t);
    if (inverse) c.Output += GraphicBox(box.X, box.Y, box.Width, box.Height, std::min(box.Width, box.Height), u'B', 0);

    // Most values are one line: no copy to split.
    QStringList lines = value.contains(u'\n')
        ? QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n')
        : QStringList{value};
    const bool wraps = t.WrapLines > 0;
    const bool block = wraps || lines.size() >= 2 || t.Alignment != TextAlignment::Left;
    const IGraphicRenderer* measure = c.Options.Renderer.get();
    if (const auto needed = TextWrap::Overflow(measure, t, value, c.Dpi))
        c.Warn(WarningCode::TextOverflowsBlock, &t, QString::number(*needed));
    // ^TB cuts what it can't hold but knows neither justification nor line spacing: a block that
    // needs them is cut here, by the measure it is previewed with.
    const bool cuts = wraps && t.CutsOverflow;
    const bool textBox = cuts && t.Alignment == TextAlignment::Left && c.Dots(t.LineSpacing) == 0;
    const bool cutHere = cuts && !textBox && measure && t.Width > 0;
    if (cutHere) lines = TextWrap::Kept(measure->Lines(t, value, c.Dpi), t.WrapLines, true);

    const int32_t rows = wraps ? t.WrapLines : static_cast<int32_t>(lines.size());
    // ^FT gives the baseline of the block's last line, three quarters of a line below its top,
    // where it starts along the turned field.
    const int64_t baseline = (3 * int64_t{h} + 2) / 4 + int64_t{rows - 1} * (h + c.Dots(t.LineSpacing));
    int64_t typesetX = box.X;
    int64_t typesetY = box.Y;
    switch (*orientation) {
    case FieldOrientation::Normal:
        typesetY += baseline;
        break;
    case FieldOrientation::Rotated90:
        typesetX += box.Width - baseline;
        break;
    case FieldOrientation::Inverted180:
        typesetX += box.Width;
        typesetY += box.Height - baseline;
        break;
    case FieldOrientation::Rotated270:
        typesetX += baseline;
        typesetY += box.Height;
        break;
    }
    const auto onField = [](int64_t v) { return v >= 0 && v <= MaxFieldOrigin; };
    // Readers lay out these blocks under ^FO each their own way, under ^FT all alike; and a field
    // whose corner lies off the label keeps its baseline on it.
    const bool turnedBlock = block && rows >= 2
        && (*orientation == FieldOrientation::Rotated90 || *orientation == FieldOrientation::Inverted180);
    const bool offField = !(onField(box.X) && onField(box.Y)) && onField(typesetX) && onField(typesetY);
    if (turnedBlock || offField) {
        c.Output += u"^FT";
        AppendNumber(c.Output, typesetX);
        c.Output += u',';
        AppendNumber(c.Output, typesetY);
    } else {
        AppendOrigin(c.Output, box.X, box.Y);
    }
    // A bitmap font prints its own cells, as the preview lays them; every other text is font 0.
    const std::optional<QString>& font = t.Font.PrinterFontId;
    c.Output += u"^A";
    c.Output += font && PrinterFonts::Bitmap(*font) ? font->front().toUpper() : QChar(u'0');
    c.Output += OrientationLetter(*orientation);
    c.Output += u',';
    AppendNumber(c.Output, h);
    c.Output += u',';
    AppendNumber(c.Output, w);
    if (textBox) {
        c.Output += QStringLiteral("^TB%1,%2,%3")
                        .arg(OrientationLetter(*orientation))
                        .arg(std::max(c.Dots(t.Width), 1))
                        .arg(int64_t{t.WrapLines} * h);
    } else if (block) {
        // The block wraps within the designed box, whose width runs along the lines at every angle.
        c.Output += QStringLiteral("^FB%1,%2,%3,%4")
                        .arg(std::max(c.Dots(t.Width), 1))
                        .arg(wraps ? t.WrapLines : lines.size())
                        .arg(c.Dots(t.LineSpacing))
                        .arg(Justification(t.Alignment));
    }
    // Inside a block "\&" breaks the line, so a backslash of the text must be doubled.
    if (block)
        for (auto& line : lines) line.replace(u'\\', QStringLiteral("\\\\"));
    if (inverse) c.Output += QStringLiteral("^FR");
    const QString text = lines.size() == 1 ? lines.front() : lines.join(QStringLiteral("\\&"));
    const bool serial = lines.size() == 1 && !NeedsEscaping(text) && text == value;
    c.FieldData(&t.Source, text, serial, false);
    // Another record's value would be written whole where this one was cut.
    if (lines.size() == 1 && text == value && !cutHere)
        c.MarkValue(&t.Source, block ? Context::SlotKind::BlockText : Context::SlotKind::Text, value);
    c.Output += QStringLiteral("^FS\n");
    CompileTools::WarnMissingCharacters(c, t, value, QStringLiteral("zpl"));
}

void ZplCompiler::WriteRectangle(Context& c, const RectangleObject& r)
{
    if (r.PrintOptimization == PrintOptimization::AlwaysGraphic)
        return WriteGraphic(c, r, WarningCode::GraphicRequested);
    const auto orientation = LabelLayout::ToOrientation(r.Rotation);
    if (!orientation) return WriteGraphic(c, r, WarningCode::GraphicRotation);
    const DotBox b = c.BoxOf(r, *orientation);
    const int32_t m = std::max(std::min(b.Width, b.Height), 1);
    const int32_t rounding =
        r.CornerRadius <= 0 ? 0 : std::clamp(SaturateToInt32(c.Dots(r.CornerRadius) * 16.0 / m), 1, 8);

    if (r.Fill == FillStyle::Clear || r.Fill == FillStyle::Solid)
        c.Output += BoxOnPage(c, b.X, b.Y, b.Width, b.Height, m, r.Fill == FillStyle::Clear ? u'W' : u'B', rounding);
    else if (IsPatterned(r.Fill))
        c.Warn(WarningCode::FillStyleNotSupported, &r, EnumName(r.Fill));

    if (r.OutlineStyle == StrokeStyle::None) return;
    if (r.OutlineStyle == StrokeStyle::Dot || r.OutlineStyle == StrokeStyle::Dash)
        c.Warn(WarningCode::StrokeStyleNotSupported, &r, EnumName(r.OutlineStyle));
    const int32_t t = OutlineDots(c, r, m);
    c.Output +=
        BoxOnPage(c, b.X, b.Y, b.Width, b.Height, t, r.OutlineStyle == StrokeStyle::Clear ? u'W' : u'B', rounding);
}

void ZplCompiler::WriteEllipse(Context& c, const EllipseObject& e)
{
    if (e.PrintOptimization == PrintOptimization::AlwaysGraphic)
        return WriteGraphic(c, e, WarningCode::GraphicRequested);
    const auto orientation = LabelLayout::ToOrientation(e.Rotation);
    if (!orientation) return WriteGraphic(c, e, WarningCode::GraphicRotation);
    if (IsPatterned(e.Fill)) c.Warn(WarningCode::FillStyleNotSupported, &e, EnumName(e.Fill));
    if (e.OutlineStyle == StrokeStyle::Dot || e.OutlineStyle == StrokeStyle::Dash)
        c.Warn(WarningCode::StrokeStyleNotSupported, &e, EnumName(e.OutlineStyle));

    const DotBox b = c.BoxOf(e, *orientation);
    const int32_t m = std::max(std::min(b.Width, b.Height), 1);
    const auto ellipse = [&](int32_t t, QChar colour) {
        QString s = QStringLiteral("^FO%1,%2^GE%3,%4,%5")
                        .arg(b.X)
                        .arg(b.Y)
                        .arg(std::max(b.Width, t))
                        .arg(std::max(b.Height, t))
                        .arg(t);
        if (colour != u'B') s += u',' + QString(colour);
        c.Output += s + QStringLiteral("^FS\n");
    };
    if (e.Fill == FillStyle::Clear || e.Fill == FillStyle::Solid)
        ellipse((m + 1) / 2, e.Fill == FillStyle::Clear ? u'W' : u'B');
    if (e.OutlineStyle != StrokeStyle::None)
        ellipse(OutlineDots(c, e, m), e.OutlineStyle == StrokeStyle::Clear ? u'W' : u'B');
}

void ZplCompiler::WriteLine(Context& c, const LineObject& l)
{
    if (l.PrintOptimization == PrintOptimization::AlwaysGraphic)
        return WriteGraphic(c, l, WarningCode::GraphicRequested);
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
        const DotBox bar = CompileTools::LineBar(c, l, w, h, dy == 0, dx == 0);
        c.Output += BoxOnPage(c, bar.X, bar.Y, bar.Width, bar.Height, t, colour, 0);
        return;
    }
    // The diagonal runs corner to corner of its box, whatever its thickness; cut back to the page, it
    // keeps its direction.
    const bool falling = (y2 - y1) * (x2 - x1) > 0;
    const int32_t right = SaturateToInt32(double(left) + dx), bottom = SaturateToInt32(double(top) + dy);
    const CompileTools::Segment whole =
        falling ? CompileTools::Segment{left, top, right, bottom} : CompileTools::Segment{left, bottom, right, top};
    const auto cut = CompileTools::OnPage(c, whole, t);
    if (!cut) return;
    const bool same = *cut == whole;
    c.Output += QStringLiteral("^FO%1,%2^GD%3,%4,%5,%6,%7^FS\n")
                    .arg(same ? left : std::min(cut->X1, cut->X2))
                    .arg(same ? top : std::min(cut->Y1, cut->Y2))
                    .arg(std::max(same ? dx : std::abs(cut->X2 - cut->X1), MinDiagonalBox))
                    .arg(std::max(same ? dy : std::abs(cut->Y2 - cut->Y1), MinDiagonalBox))
                    .arg(t)
                    .arg(colour)
                    .arg(QChar(falling ? u'L' : u'R'));
}

void ZplCompiler::WriteInverse(Context& c, const InverseObject& inv)
{
    const auto orientation = LabelLayout::ToOrientation(inv.Rotation);
    if (!orientation) return WriteGraphic(c, inv, WarningCode::GraphicRotation);
    DotBox b = c.BoxOf(inv, *orientation);
    if (b.Width <= 0) b.Width = 1;
    if (b.Height <= 0) b.Height = 1;
    c.Output += QStringLiteral("^FO%1,%2^FR^GB%3,%4,%5^FS\n")
                    .arg(b.X)
                    .arg(b.Y)
                    .arg(b.Width)
                    .arg(b.Height)
                    .arg(std::max(std::min(b.Width, b.Height), 1));
}

// ---- graphic fallback ----

QString ZplCompiler::StoredPicture(JobParts& parts, const QString& field)
{
    return ZplStoredGraphics::Store(parts, field);
}

void ZplCompiler::WriteGraphic(Context& c, const LabelObject& o, WarningCode reason)
{
    const bool printerOnly = reason == WarningCode::GraphicRotation || reason == WarningCode::GraphicSystemFont
        || reason == WarningCode::GraphicNoCommand || reason == WarningCode::GraphicRightToLeft;
    if (printerOnly && CompileTools::OptimizationOf(o) == PrintOptimization::AlwaysPrinterElement) {
        c.Warn(WarningCode::PrinterElementNotPossible, &o);
        return;
    }
    const ValueSource* source = PrintedSource(o);
    if (c.Options.Renderer && c.NativeCounters && source && Serialization(c, *source)) c.NeedsComputerCount = true;
    const auto graphic = c.Graphic(o);
    if (!graphic) return;
    const QString field = ZplGraphics::GraphicField(*graphic->Bitmap);
    QString line = QStringLiteral("^FO%1,%2").arg(graphic->X).arg(graphic->Y);
    if (c.Shared && c.Shared->StoreGraphics && !c.StorageMode && CompileTools::IsFixed(o))
        line += QStringLiteral("^XG") + StoredPicture(*c.Shared, field) + QStringLiteral(",1,1");
    else
        line += field;
    line += QStringLiteral("^FS\n");
    if (c.StorageMode && source && source->Kind == ValueSourceKind::Variable)
        c.RecallFields += line;
    else
        c.Output += line;
    c.Warn(reason, &o, N(field.size()));
}

}  // namespace TarelBarcode::Core
