#include "core/barcodes/BarcodeData.h"
#include "core/barcodes/BarcodeEncoder.h"
#include "core/barcodes/BarcodeLayout.h"
#include "core/languages/GraphicRenderer.h"
#include "core/languages/ZplCompiler.h"
#include "core/model/Units.h"

#include <algorithm>
#include <cmath>

namespace TarelBarcode::Core {

namespace {

using Field = ZplCompiler::BarcodeField;

using CommandText::N;

QString RatioText(double ratio)
{
    if (std::abs(ratio) < 1e16) ratio = std::nearbyint(ratio * 10.0) / 10.0;  // halves to even
    if (!(ratio >= 2.0)) ratio = 2.0;  // also NaN
    if (ratio > 3.0) ratio = 3.0;
    return QString::number(ratio, 'f', 1);
}

QString Fill(const Field& f, const QString& pattern)
{
    const auto& b = f.Object;
    const bool shows = BarcodeLayout::ShowsHumanReadable(b);
    const bool above = b.HumanReadable && b.HumanReadable->Position == HumanReadablePosition::Above;
    // One pass over the pattern: no value put in holds a brace, so this is the replacements one by one.
    QString filled;
    filled.reserve(pattern.size() + 16);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar ch = pattern[i];
        if (ch == u'{' && i + 2 < pattern.size() && pattern[i + 2] == u'}') {
            switch (pattern[i + 1].unicode()) {
            case u'm':
                ZplCompiler::AppendNumber(filled, f.Module);
                i += 2;
                continue;
            case u'r':
                filled += RatioText(b.WideToNarrowRatio);
                i += 2;
                continue;
            case u'h':
                ZplCompiler::AppendNumber(filled, f.BarHeight);
                i += 2;
                continue;
            case u'o':
                filled += ZplCompiler::OrientationLetter(f.Orientation);
                i += 2;
                continue;
            case u'f':
                filled += shows ? u'Y' : u'N';
                i += 2;
                continue;
            case u'g':
                filled += above ? u'Y' : u'N';
                i += 2;
                continue;
            default:
                break;
            }
        }
        filled += ch;
    }
    return filled;
}

int32_t WidthOf(const Field& f)
{
    if (const auto known = BarcodeLayout::KnownWidth(f.Object, f.Prepared.Data)) return *known;
    const auto box = BarcodeLayout::DrawingBox(f.Object, f.Value, f.Ctx.Dpi, FieldOrientation::Normal);
    return box ? UnitConverter::FromDots(box->Width, f.Ctx.Dpi) : f.Object.Width;
}

void OwnText(Field& f, const QString& text, bool above)
{
    auto& c = f.Ctx;
    const auto& b = f.Object;
    const int32_t t = BarcodeLayout::HumanReadableHeight(b);
    const int32_t size = c.Dots(t) * 85 / 100;
    const int64_t top = above ? int64_t{f.TopLeft.Y}
                              : int64_t{f.TopLeft.Y} + BarcodeLayout::BarsTop(b) + b.BarHeight
            + BarcodeLayout::BearerThickness(b) + t * 10 / 100;
    c.Output += QStringLiteral("^FO%1,%2^A0N,%3,%3^FB%4,1,0,C")
                    .arg(c.Dots(f.TopLeft.X))
                    .arg(c.Dots(top))
                    .arg(size)
                    .arg(c.Dots(WidthOf(f)));
    // "\&" breaks lines inside a block: a backslash of the text is doubled.
    c.FieldData(&b.Source, QString(text).replace(u'\\', QStringLiteral("\\\\")), false, false);
    c.Output += QStringLiteral("^FS\n");
}

void Linear(Field& f, const QString& pattern, const QString& data, bool rowSerial,
            const std::optional<QString>& ownText = std::nullopt)
{
    auto& c = f.Ctx;
    const auto& b = f.Object;
    const bool shows = BarcodeLayout::ShowsHumanReadable(b);
    const bool above = b.HumanReadable && b.HumanReadable->Position == HumanReadablePosition::Above;
    const bool drawn = ownText && shows && f.Orientation == FieldOrientation::Normal;
    if (ownText && shows && !drawn) c.Warn(WarningCode::HumanReadableNotRotated, &b);
    if (f.Orientation == FieldOrientation::Normal) {
        // The origin is the bars' top: a line above them prints above it.
        const int64_t offset =
            int64_t{BarcodeLayout::BearerThickness(b)} + (shows && above ? BarcodeLayout::HumanReadableHeight(b) : 0);
        ZplCompiler::AppendOrigin(c.Output, c.Dots(f.TopLeft.X), c.Dots(int64_t{f.TopLeft.Y} + offset));
    } else {
        ZplCompiler::AppendOrigin(c.Output, f.OriginX, f.OriginY);
    }
    c.Output += Fill(f, pattern);
    const bool serial = rowSerial && data == f.Value && !ZplCompiler::NeedsEscaping(data);
    c.FieldData(&b.Source, data, serial, false);
    if (f.Slot && data == f.Value) c.MarkValue(&b.Source, *f.Slot, data);
    c.Output += QStringLiteral("^FS\n");
    if (drawn) OwnText(f, *ownText, above);
}

void Matrix(Field& f, const QString& command, const QString& data, bool raw)
{
    auto& c = f.Ctx;
    c.Output += QStringLiteral("^FO%1,%2").arg(f.OriginX).arg(f.OriginY) + command;
    c.FieldData(&f.Object.Source, data, false, raw);
    c.Output += QStringLiteral("^FS\n");
}

// ">" starts an invocation code and "^" and "~" start commands: held by a value, they are
// written through their code values, which every reader takes the same way.
bool HoldsInvocationCharacters(const QString& value)
{
    return std::any_of(value.begin(), value.end(), [](QChar c) { return c == u'>' || c == u'^' || c == u'~'; });
}

// Mode N data of the symbol characters the encoder draws: the start code, then each character
// in the subset in force, subset A and C as two-digit code values. A shift becomes two subset
// changes: what follows a shift is written differently by different programs.
std::optional<QString> ModeN(const std::vector<int32_t>& values)
{
    if (values.empty() || values[0] < 103 || values[0] > 105) return std::nullopt;
    enum Set { A, B, C };
    Set set = static_cast<Set>(values[0] - 103);
    QString data = set == A ? QStringLiteral(">9") : set == B ? QStringLiteral(">:") : QStringLiteral(">;");
    const auto put = [&data](Set in, int32_t v) {
        if (in == C && v < 100) {
            data += QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
            return;
        }
        switch (v) {
        case 96:
            data += QStringLiteral(">2");
            return;
        case 97:
            data += QStringLiteral(">3");
            return;
        case 99:
            // In subset A a pair of digits is the code value itself, which every reader takes as
            // code C; ">5" there is read as FNC4 by some.
            data += in == A ? QStringLiteral("99") : QStringLiteral(">5");
            return;
        case 100:
            data += QStringLiteral(">6");
            return;
        case 101:
            data += QStringLiteral(">7");
            return;
        case 102:
            data += QStringLiteral(">8");
            return;
        default:
            break;
        }
        if (in != B) {
            data += QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
        } else if (v == 30) {
            data += QStringLiteral(">0");
        } else if (v == 62) {
            data += QStringLiteral("><");
        } else if (v == 94) {
            data += QStringLiteral(">=");
        } else if (v == 95) {
            data += QStringLiteral(">1");
        } else {
            data += QChar(static_cast<char16_t>(v + 32));
        }
    };
    for (size_t i = 1; i < values.size(); ++i) {
        const int32_t v = values[i];
        if (v == 98 && i + 1 < values.size() && set != C) {
            // Into the other subset and back: ">6" is Code B from A, ">7" Code A from B.
            const Set other = set == A ? B : A;
            data += set == A ? QStringLiteral(">6") : QStringLiteral(">7");
            put(other, values[++i]);
            data += set == A ? QStringLiteral(">7") : QStringLiteral(">6");
            continue;
        }
        put(set, v);
        if (v == 99 && set != C)
            set = C;
        else if (v == 100 && set != B)
            set = B;
        else if (v == 101 && set != A)
            set = A;
    }
    return data;
}

void Code128(Field& f)
{
    const auto* details = DetailsAs<Code128Details>(f.Object.Details);
    const Code128Subset subset = details ? details->Subset : Code128Subset::Auto;
    if (subset == Code128Subset::C) {
        const bool digits =
            std::all_of(f.Value.begin(), f.Value.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
        if (f.Value.size() % 2 != 0 || !digits) {
            f.Ctx.Warn(WarningCode::Code128SubsetCInvalidData, &f.Object, f.Value);
            return;
        }
        Linear(f, f.Command.Text() + u'N', QStringLiteral(">;") + f.Value, false);
        return;
    }
    // The automatic mode reads its data as they stand and lets the printer choose the subsets.
    if (subset == Code128Subset::Auto && !HoldsInvocationCharacters(f.Value)) {
        if (!f.PlacedByValue) f.Slot = ZplCompiler::Context::SlotKind::Code128;
        Linear(f, f.Command.Text() + u'A', f.Value, true);
        return;
    }
    const auto data = ModeN(BarcodeEncoder::Code128Values(f.Object, f.Value));
    if (!data) {
        f.Ctx.Warn(WarningCode::BarcodeInvalidCharacters, &f.Object, f.Value);
        return;
    }
    Linear(f, f.Command.Text() + u'N', *data, false);
}

// Mode D writes only the leading FNC1: every element after a variable-length one needs its own (">8").
// Mode D reads a ">" as it stands: a value holding one goes as the mode N symbol characters.
void Gs1(Field& f)
{
    const auto& p = f.Prepared;
    const bool invocation =
        std::any_of(p.Gs1.begin(), p.Gs1.end(), [](const Gs1Element& e) { return HoldsInvocationCharacters(e.Value); });
    if (invocation) {
        if (const auto data = ModeN(BarcodeEncoder::Code128Values(f.Object, f.Value))) {
            // Mode N prints no parentheses in its interpretation line: the field draws the preview's.
            QString command = f.Command.Text().replace(QStringLiteral("{f},{g}"), QStringLiteral("N,N"));
            command.chop(1);  // the mode
            Linear(f, command + u'N', *data, false, p.Text);
            return;
        }
    }
    if (p.Gs1.empty()) {  // SSCC and EAN-14: one fixed-length element
        Linear(f, f.Command.Text(), p.Text, false);
        return;
    }
    QString data;
    for (size_t i = 0; i < p.Gs1.size(); ++i) {
        if (i > 0 && !p.Gs1[i - 1].IsFixedLength()) data += QStringLiteral(">8");
        data += u'(' + p.Gs1[i].Ai + u')' + p.Gs1[i].Value;
    }
    Linear(f, f.Command.Text(), data, false);
}

// A field starts where the renderer puts the drawing, so the print matches the preview.
void Place(Field& f)
{
    // Drawn from its top-left anchor and unturned, the drawing starts at the anchor whatever its
    // size: the symbol need not be encoded to find it.
    const AnchorFractions anchor = LabelLayout::AnchorFactors(f.Object.Anchor);
    if (f.Orientation == FieldOrientation::Normal && anchor.Horizontal == 0.0 && anchor.Vertical == 0.0
        && f.TopLeft.X == f.Object.X && f.TopLeft.Y == f.Object.Y)
        return;
    f.PlacedByValue = true;
    const auto box = BarcodeLayout::DrawingBox(f.Object, f.Value, f.Ctx.Dpi, f.Orientation);
    if (!box) return;
    if (f.Orientation == FieldOrientation::Normal) {
        // Unturned fields are placed from the top-left corner in micrometres: it moves to the
        // drawing's corner when the drawing is smaller than the box and anchored elsewhere.
        auto& c = f.Ctx;
        if (box->X != c.Dots(f.TopLeft.X)) f.TopLeft.X = UnitConverter::FromDots(box->X, c.Dpi);
        if (box->Y != c.Dots(f.TopLeft.Y)) f.TopLeft.Y = UnitConverter::FromDots(box->Y, c.Dpi);
        f.OriginX = box->X;
        f.OriginY = box->Y;
        return;
    }
    // A turned field's origin is the top left corner of its bars: the printer puts the
    // interpretation line outside them, and draws no bearer bars turned.
    const auto bars = BarcodeLayout::BarsBox(f.Object, f.Value, f.Ctx.Dpi, f.Orientation);
    f.OriginX = std::max(bars ? bars->X : box->X, 0);
    f.OriginY = std::max(bars ? bars->Y : box->Y, 0);
}

void Interleaved(Field& f)
{
    auto& c = f.Ctx;
    const auto& b = f.Object;
    const int32_t t = c.Dots(BarcodeLayout::BearerThickness(b));
    if (t > 0 && f.Orientation != FieldOrientation::Normal) c.Warn(WarningCode::BearerBarsNotRotated, &b);
    if (t == 0 || f.Orientation != FieldOrientation::Normal) {
        Linear(f, f.Command.Text(), f.Data, true);
        return;
    }
    // The bars alone: the interpretation line goes as a text field above the bearer bar.
    Linear(f, f.Command.Text().replace(QStringLiteral("{f},{g}"), QStringLiteral("N,N")), f.Data, false,
           f.Prepared.Text);
    const int32_t x = c.Dots(f.TopLeft.X);
    const int32_t y0 = c.Dots(int64_t{f.TopLeft.Y} + BarcodeLayout::BarsTop(b)) - t;
    const int32_t w = c.Dots(WidthOf(f));
    const int32_t h = f.BarHeight + 2 * t;
    if (b.BearerBar && b.BearerBar->ShowVerticalBars) {
        c.Output += QStringLiteral("^FO%1,%2^GB%3,%4,%5^FS\n").arg(x).arg(y0).arg(w).arg(h).arg(t);
    } else {
        c.Output += QStringLiteral("^FO%1,%2^GB%3,%4,%4^FS\n").arg(x).arg(y0).arg(w).arg(t);
        c.Output += QStringLiteral("^FO%1,%2^GB%3,%4,%4^FS\n").arg(x).arg(y0 + h - t).arg(w).arg(t);
    }
}

void DataBar(Field& f)
{
    const auto* d = DetailsAs<DataBarDetails>(f.Object.Details);
    const int32_t segments = std::clamp(d ? d->SegmentsPerRow : 4, 2, 20) / 2 * 2;
    Matrix(f, Fill(f, f.Command.Text()).replace(QStringLiteral("{s}"), N(segments)), f.Data, false);
}

void Pdf417(Field& f)
{
    const auto& b = f.Object;
    const auto* d = DetailsAs<Pdf417Details>(b.Details);
    const int32_t level = d && d->SecurityLevel >= 1 && d->SecurityLevel <= 8
        ? d->SecurityLevel
        : BarcodeData::Pdf417SecurityLevel(f.Value);
    const int32_t rowHeight = b.RowHeight < 1 ? 3 : b.RowHeight;
    QString columns;
    QString rows;
    if (d && d->Columns >= 1 && d->Columns <= 30) columns = N(d->Columns);
    if (d && d->Rows >= 3 && d->Rows <= 90) rows = N(d->Rows);
    if (columns.isEmpty() || rows.isEmpty()) {
        const Pdf417ShapeResult shape = BarcodeEncoder::Pdf417Shape(b, f.Value);
        if (shape.Found) {
            columns = N(shape.Columns);
            rows = N(shape.Rows);
        }
    }
    const QString command = QStringLiteral("^BY%1").arg(f.Module) + f.Command.Text()
        + QStringLiteral("%1,%2,%3,%4,%5,%6")
              .arg(ZplCompiler::OrientationLetter(f.Orientation))
              .arg(int64_t{f.Module} * rowHeight)
              .arg(level)
              .arg(columns, rows)
              .arg(d && d->Truncated ? QStringLiteral("Y") : QStringLiteral("N"));
    Matrix(f, command, f.Data, false);
}

void WriteField(Field& f)
{
    const auto& p = f.Prepared;
    const QString o = ZplCompiler::OrientationLetter(f.Orientation);
    const QString m = N(f.Module);
    const QString command = f.Command.Text();
    const bool counted = f.Command.Option == SymbolOption::PrinterCounts;
    switch (f.Command.Writer) {
    case SymbolWriter::Linear:
        if (f.Command.Option == SymbolOption::OwnText)
            Linear(f, command, f.Data, false, p.Text);
        else
            Linear(f, command, f.Data, counted);
        return;
    case SymbolWriter::Codabar: {
        const QString& data = f.Data;
        const QString first = data.left(1);
        const QString last = data.size() >= 2 ? data.right(1) : QString();
        Linear(f, command + first + u',' + last, data.size() >= 2 ? data.mid(1, data.size() - 2) : QString(), counted);
        return;
    }
    case SymbolWriter::Code11:
        Linear(f,
               QString(command).replace(QStringLiteral("{c}"),
                                        f.Data.size() < 10 ? QStringLiteral("Y") : QStringLiteral("N")),
               f.Data, counted);
        return;
    case SymbolWriter::Code128:
        Code128(f);
        return;
    case SymbolWriter::Gs1:
        Gs1(f);
        return;
    case SymbolWriter::Interleaved:
        Interleaved(f);
        return;
    case SymbolWriter::DataBar:
        DataBar(f);
        return;
    case SymbolWriter::QrCode: {
        const auto* d = DetailsAs<QrCodeDetails>(f.Object.Details);
        if (d && d->Version != 0) f.Ctx.Warn(WarningCode::QrVersionIgnored, &f.Object);
        const QString model = d && d->Model == 1 ? QStringLiteral("1") : QStringLiteral("2");
        const QString level = EnumName(d ? d->ErrorCorrection : QrErrorCorrection::M);
        Matrix(f, command + model + u',' + m, level + QStringLiteral("A,") + f.Data, false);
        return;
    }
    case SymbolWriter::DataMatrix:
    case SymbolWriter::Gs1DataMatrix: {
        const auto* d = DetailsAs<DataMatrixDetails>(f.Object.Details);
        const bool sized = d && d->Columns >= 1 && d->Rows >= 1;
        const QString columns = sized ? N(d->Columns) : QString();
        const QString rows = sized ? N(d->Rows) : QString();
        const QString aspect = d && d->Shape == DataMatrixShape::Rectangle ? QStringLiteral("2") : QStringLiteral("1");
        const bool gs1 = f.Command.Writer == SymbolWriter::Gs1DataMatrix;
        const QString fields = command + o + u',' + m + QStringLiteral(",200,") + columns + u',' + rows
            + (gs1 ? QStringLiteral(",,_,") : QStringLiteral(",,,")) + aspect;
        if (gs1)
            Matrix(f, fields, BarcodeData::Gs1Encoded(p.Gs1, QStringLiteral("_1"), QStringLiteral("_1")), true);
        else
            Matrix(f, fields, f.Data, false);
        return;
    }
    case SymbolWriter::Pdf417:
        Pdf417(f);
        return;
    case SymbolWriter::MicroPdf417: {
        const auto* d = DetailsAs<MicroPdf417Details>(f.Object.Details);
        const int32_t rowHeight = f.Object.RowHeight <= 0 ? 2 : f.Object.RowHeight;
        const int32_t mode = std::clamp(d ? d->Mode : 0, 0, 33);
        Matrix(f,
               QStringLiteral("^BY%1").arg(f.Module) + command
                   + QStringLiteral("%1,%2,%3").arg(o).arg(int64_t{f.Module} * rowHeight).arg(mode),
               f.Data, false);
        return;
    }
    case SymbolWriter::Aztec: {
        const auto* d = DetailsAs<AztecDetails>(f.Object.Details);
        // The one parameter carries either the correction or a fixed size.
        const int32_t sizeOrCorrection = d && d->SymbolSize && AztecDetails::IsSymbolSize(*d->SymbolSize)
            ? *d->SymbolSize
            : std::clamp(d ? d->ErrorCorrection : 0, 0, 99);
        Matrix(f, command + QStringLiteral("%1,%2,N,%3,N,1").arg(o, m).arg(sizeOrCorrection), f.Data, false);
        return;
    }
    case SymbolWriter::MaxiCode: {
        const auto* d = DetailsAs<MaxiCodeDetails>(f.Object.Details);
        Matrix(f, command + QStringLiteral("%1,1,1").arg(std::clamp(d ? d->Mode : 4, 2, 6)), f.Data, false);
        return;
    }
    }
}

}  // namespace

void ZplCompiler::WriteBarcode(Context& c, const BarcodeObject& b)
{
    if (b.PrintOptimization == PrintOptimization::AlwaysGraphic)
        return WriteGraphic(c, b, WarningCode::GraphicRequested);
    const auto orientation = LabelLayout::ToOrientation(b.Rotation);
    if (!orientation) return WriteGraphic(c, b, WarningCode::GraphicRotation);
    const SymbologyCommand& command = SymbologyCommands::Of(SymbologyColumn::Zpl, b.Symbology);
    if (!command) return WriteGraphic(c, b, WarningCode::GraphicNoCommand);
    if (!SymbologyCommands::TakesOrientation(command, *orientation))
        return WriteGraphic(c, b, WarningCode::GraphicRotation);

    const QString value = c.Resolve(&b, b.Source);
    const PreparedBarcode prepared = BarcodeData::Prepare(b, value);
    if (!prepared.IsValid()) {
        c.Warn(CompileTools::ProblemCode(prepared.Problem), &b, prepared.Argument);
        return;
    }
    // The printer gets the right digit: the one typed is replaced, and the compile says so.
    if (const auto corrected = BarcodeData::CorrectedCheckDigit(b, value))
        c.Warn(WarningCode::CheckDigitCorrected, &b, *corrected);
    auto data = SymbologyCommands::DataFor(command, b, value, prepared);
    if (!data) return WriteGraphic(c, b, WarningCode::GraphicNoCommand);
    const int32_t dots = c.Dots(b.XDimension);
    const int32_t module = std::clamp(dots, 1, 10);
    if (module != dots) c.Warn(WarningCode::ModuleSizeAdjusted, &b, N(module));
    const LabelPoint topLeft = LabelLayout::TopLeft(b, *orientation);
    Field f{c,
            b,
            *orientation,
            value,
            prepared,
            command,
            std::move(*data),
            module,
            std::max(c.Dots(b.BarHeight), 1),
            topLeft,
            c.Dots(topLeft.X),
            c.Dots(topLeft.Y),
            false,
            std::nullopt};
    Place(f);
    WriteField(f);
}

}  // namespace TarelBarcode::Core
