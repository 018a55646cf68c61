#include "core/barcodes/BarcodeData.h"
#include "core/barcodes/BarcodeEncoder.h"
#include "core/barcodes/BarcodeLayout.h"
#include "core/barcodes/SymbologyInfo.h"
#include "core/languages/GraphicRenderer.h"
#include "core/languages/ZplCompiler.h"

#include <algorithm>
#include <cmath>

namespace TarelBarcode::Core {

namespace {

using Field = ZplCompiler::BarcodeField;

QString N(int64_t v) { return QString::number(v); }

QString RatioText(double ratio)
{
    if (std::abs(ratio) < 1e16) ratio = std::nearbyint(ratio * 10.0) / 10.0;  // halves to even
    if (!(ratio >= 2.0)) ratio = 2.0;  // also NaN
    if (ratio > 3.0) ratio = 3.0;
    return QString::number(ratio, 'f', 1);
}

QString Fill(const Field& f, QString pattern)
{
    const auto& b = f.Object;
    const bool shows = BarcodeLayout::ShowsHumanReadable(b);
    const bool above = b.HumanReadable && b.HumanReadable->Position == HumanReadablePosition::Above;
    pattern.replace(QStringLiteral("{m}"), N(f.Module));
    pattern.replace(QStringLiteral("{r}"), RatioText(b.WideToNarrowRatio));
    pattern.replace(QStringLiteral("{h}"), N(f.BarHeight));
    pattern.replace(QStringLiteral("{o}"), ZplCompiler::OrientationLetter(f.Orientation));
    pattern.replace(QStringLiteral("{f}"), shows ? QStringLiteral("Y") : QStringLiteral("N"));
    pattern.replace(QStringLiteral("{g}"), above ? QStringLiteral("Y") : QStringLiteral("N"));
    return pattern;
}

int32_t WidthOf(const Field& f)
{
    return BarcodeLayout::KnownWidth(f.Object, f.Prepared.Data).value_or(f.Object.Width);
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
    int64_t offset = 0;
    if (f.Orientation == FieldOrientation::Normal)
        offset = int64_t{BarcodeLayout::BearerThickness(b)} + (drawn && above ? BarcodeLayout::HumanReadableHeight(b) : 0);
    c.Output += QStringLiteral("^FO%1,%2").arg(c.Dots(f.TopLeft.X)).arg(c.Dots(int64_t{f.TopLeft.Y} + offset));
    c.Output += Fill(f, pattern);
    const bool serial = rowSerial && data == f.Value && !ZplCompiler::NeedsEscaping(data);
    c.FieldData(&b.Source, data, serial, false);
    c.Output += QStringLiteral("^FS\n");
    if (drawn) OwnText(f, *ownText, above);
}

void Matrix(Field& f, const QString& command, const QString& data, bool raw)
{
    auto& c = f.Ctx;
    c.Output += QStringLiteral("^FO%1,%2").arg(c.Dots(f.TopLeft.X)).arg(c.Dots(f.TopLeft.Y)) + command;
    c.FieldData(&f.Object.Source, data, false, raw);
    c.Output += QStringLiteral("^FS\n");
}

void Code128(Field& f)
{
    const auto* details = DetailsAs<Code128Details>(f.Object.Details);
    const Code128Subset subset = details ? details->Subset : Code128Subset::Auto;
    const QString escaped = QString(f.Value).replace(u'>', QStringLiteral(">0"));
    QString data;
    QString mode = QStringLiteral("N");
    switch (subset) {
    case Code128Subset::A: data = QStringLiteral(">9") + escaped; break;
    case Code128Subset::B: data = QStringLiteral(">:") + escaped; break;
    case Code128Subset::C: {
        const bool digits = std::all_of(f.Value.begin(), f.Value.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
        if (f.Value.size() % 2 != 0 || !digits) {
            f.Ctx.Warn(WarningCode::Code128SubsetCInvalidData, &f.Object, f.Value);
            return;
        }
        data = QStringLiteral(">;") + f.Value;
        break;
    }
    case Code128Subset::Auto:
        data = f.Value;
        mode = QStringLiteral("A");
        break;
    }
    Linear(f, QStringLiteral("^BY{m},{r},{h}^BC{o},{h},{f},{g},N,") + mode, data, mode == u"A");
}

void Interleaved(Field& f)
{
    auto& c = f.Ctx;
    const auto& b = f.Object;
    const int32_t t = c.Dots(BarcodeLayout::BearerThickness(b));
    if (t > 0 && f.Orientation != FieldOrientation::Normal) c.Warn(WarningCode::BearerBarsNotRotated, &b);
    if (t == 0 || f.Orientation != FieldOrientation::Normal) {
        Linear(f, QStringLiteral("^BY{m},{r},{h}^B2{o},{h},{f},{g},N"), f.Prepared.Data, true);
        return;
    }
    Linear(f, QStringLiteral("^BY{m},{r},{h}^B2{o},{h},N,N,N"), f.Prepared.Data, false, f.Prepared.Text);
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

void DataBar(Field& f, int32_t type)
{
    int32_t segments = 22;
    if (f.Object.Symbology == Symbology::Gs1DataBarExpandedStacked) {
        const auto* d = DetailsAs<DataBarDetails>(f.Object.Details);
        segments = std::clamp(d ? d->SegmentsPerRow : 4, 2, 20) / 2 * 2;
    }
    const QString command = QStringLiteral("^BR%1,%2,%3,1,%4,%5")
                                .arg(ZplCompiler::OrientationLetter(f.Orientation))
                                .arg(type)
                                .arg(f.Module)
                                .arg(std::max(f.BarHeight, 1))
                                .arg(segments);
    Matrix(f, command, type <= 5 ? f.Prepared.Data.left(13) : f.Prepared.Data, false);
}

void Pdf417(Field& f)
{
    const auto& b = f.Object;
    const auto* d = DetailsAs<Pdf417Details>(b.Details);
    const int32_t level = d && d->SecurityLevel >= 1 && d->SecurityLevel <= 8 ? d->SecurityLevel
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
    const QString command = QStringLiteral("^BY%1^B7%2,%3,%4,%5,%6,%7")
                                .arg(f.Module)
                                .arg(ZplCompiler::OrientationLetter(f.Orientation))
                                .arg(int64_t{f.Module} * rowHeight)
                                .arg(level)
                                .arg(columns, rows)
                                .arg(d && d->Truncated ? QStringLiteral("Y") : QStringLiteral("N"));
    Matrix(f, command, f.Value, false);
}

void WriteBySymbology(Field& f)
{
    const auto& p = f.Prepared;
    const QString o = ZplCompiler::OrientationLetter(f.Orientation);
    const QString m = N(f.Module);
    switch (f.Object.Symbology) {
    case Symbology::Codabar: {
        const QString first = p.Data.left(1);
        const QString last = p.Data.size() >= 2 ? p.Data.right(1) : QString();
        Linear(f, QStringLiteral("^BY{m},{r},{h}^BK{o},N,{h},{f},{g},") + first + u',' + last,
               p.Data.size() >= 2 ? p.Data.mid(1, p.Data.size() - 2) : QString(), true);
        return;
    }
    case Symbology::Code11:
        Linear(f, QStringLiteral("^BY{m},{r},{h}^B1{o},") + (p.Data.size() < 10 ? u'Y' : u'N') + QStringLiteral(",{h},{f},{g}"),
               p.Data, true);
        return;
    case Symbology::Code39: Linear(f, QStringLiteral("^BY{m},{r},{h}^B3{o},N,{h},{f},{g}"), p.Data, true); return;
    case Symbology::Code39FullAscii:
    case Symbology::Code32: Linear(f, QStringLiteral("^BY{m},{r},{h}^B3{o},N,{h},N,N"), p.Data, false, p.Text); return;
    case Symbology::Code93: Linear(f, QStringLiteral("^BY{m},{r},{h}^BA{o},{h},{f},{g},N"), p.Data, true); return;
    case Symbology::Code128: Code128(f); return;
    case Symbology::Gs1_128:
    case Symbology::Sscc:
    case Symbology::Ean14: Linear(f, QStringLiteral("^BY{m},{r},{h}^BC{o},{h},{f},{g},N,D"), p.Text, false); return;
    case Symbology::Ean8: Linear(f, QStringLiteral("^BY{m},{r},{h}^B8{o},{h},{f},{g}"), p.Data.left(7), true); return;
    case Symbology::Ean13: Linear(f, QStringLiteral("^BY{m},{r},{h}^BE{o},{h},{f},{g}"), p.Data.left(12), true); return;
    case Symbology::UpcA: Linear(f, QStringLiteral("^BY{m},{r},{h}^BU{o},{h},{f},{g},Y"), p.Data.left(11), true); return;
    case Symbology::UpcE: Linear(f, QStringLiteral("^BY{m},{r},{h}^B9{o},{h},{f},{g},Y"), p.Data, false); return;
    case Symbology::Itf14:
    case Symbology::Itf16:
    case Symbology::Interleaved2Of5: Interleaved(f); return;
    case Symbology::Industrial2Of5: Linear(f, QStringLiteral("^BY{m},{r},{h}^BI{o},{h},{f},{g}"), p.Data, true); return;
    case Symbology::Msi: Linear(f, QStringLiteral("^BY{m},{r},{h}^BM{o},A,{h},{f},{g},N"), p.Data, true); return;
    case Symbology::Plessey: Linear(f, QStringLiteral("^BY{m},{r},{h}^BP{o},N,{h},{f},{g}"), p.Data, true); return;
    case Symbology::Postnet: Linear(f, QStringLiteral("^BY{m},{r},{h}^BZ{o},{h},{f},{g},0"), p.Data, false); return;
    case Symbology::UspsIntelligentMail:
        Linear(f, QStringLiteral("^BY{m},{r},{h}^BZ{o},{h},{f},{g},3"), p.Data, false);
        return;
    case Symbology::Gs1DataBarOmnidirectional: DataBar(f, 1); return;
    case Symbology::Gs1DataBarTruncated: DataBar(f, 2); return;
    case Symbology::Gs1DataBarStacked: DataBar(f, 3); return;
    case Symbology::Gs1DataBarStackedOmnidirectional: DataBar(f, 4); return;
    case Symbology::Gs1DataBarLimited: DataBar(f, 5); return;
    case Symbology::Gs1DataBarExpanded:
    case Symbology::Gs1DataBarExpandedStacked: DataBar(f, 6); return;
    case Symbology::QrCode: {
        const auto* d = DetailsAs<QrCodeDetails>(f.Object.Details);
        if (d && d->Version != 0) f.Ctx.Warn(WarningCode::QrVersionIgnored, &f.Object);
        const QString model = d && d->Model == 1 ? QStringLiteral("1") : QStringLiteral("2");
        const QString level = EnumName(d ? d->ErrorCorrection : QrErrorCorrection::M);
        Matrix(f, QStringLiteral("^BY2,2,1^BQN,") + model + u',' + m, level + QStringLiteral("A,") + f.Value, false);
        return;
    }
    case Symbology::DataMatrix:
    case Symbology::Gs1DataMatrix: {
        const auto* d = DetailsAs<DataMatrixDetails>(f.Object.Details);
        const bool sized = d && d->Columns >= 1 && d->Rows >= 1;
        const QString columns = sized ? N(d->Columns) : QString();
        const QString rows = sized ? N(d->Rows) : QString();
        const QString aspect = d && d->Shape == DataMatrixShape::Rectangle ? QStringLiteral("2") : QStringLiteral("1");
        const bool gs1 = f.Object.Symbology == Symbology::Gs1DataMatrix;
        const QString command = QStringLiteral("^BX") + o + u',' + m + QStringLiteral(",200,") + columns + u',' + rows
                                + (gs1 ? QStringLiteral(",,_,") : QStringLiteral(",,,")) + aspect;
        if (gs1)
            Matrix(f, command, BarcodeData::Gs1Encoded(p.Gs1, QStringLiteral("_1"), QStringLiteral("_1")), true);
        else
            Matrix(f, command, f.Value, false);
        return;
    }
    case Symbology::Pdf417: Pdf417(f); return;
    case Symbology::MicroPdf417: {
        const auto* d = DetailsAs<MicroPdf417Details>(f.Object.Details);
        const int32_t rowHeight = f.Object.RowHeight <= 0 ? 2 : f.Object.RowHeight;
        const int32_t mode = std::clamp(d ? d->Mode : 0, 0, 33);
        Matrix(f, QStringLiteral("^BY%1^BF%2,%3,%4").arg(f.Module).arg(o).arg(int64_t{f.Module} * rowHeight).arg(mode),
               p.Data, false);
        return;
    }
    case Symbology::Aztec: {
        const auto* d = DetailsAs<AztecDetails>(f.Object.Details);
        Matrix(f, QStringLiteral("^B0%1,%2,N,%3,N,1").arg(o, m).arg(std::clamp(d ? d->ErrorCorrection : 0, 0, 99)),
               p.Data, false);
        return;
    }
    case Symbology::MaxiCode: {
        const auto* d = DetailsAs<MaxiCodeDetails>(f.Object.Details);
        Matrix(f, QStringLiteral("^BD%1,1,1").arg(std::clamp(d ? d->Mode : 4, 2, 6)), p.Data, false);
        return;
    }
    case Symbology::Anker:
    case Symbology::MicroQr:
    case Symbology::Gs1QrCode: break;  // drawn as graphics before getting here
    }
    std::optional<QString> name;
    if (IsDefined(f.Object.Symbology)) name = SymbologyInfo::Get(f.Object.Symbology).Name;
    f.Ctx.Warn(WarningCode::SymbologyNotSupportedYet, &f.Object, name.value_or(EnumName(f.Object.Symbology)));
}

}  // namespace

void ZplCompiler::WriteBarcode(Context& c, const BarcodeObject& b)
{
    if (b.PrintOptimization == PrintOptimization::AlwaysGraphic)
        return WriteGraphic(c, b, WarningCode::GraphicRequested);
    const auto orientation = LabelLayout::ToOrientation(b.Rotation);
    if (!orientation) return WriteGraphic(c, b, WarningCode::GraphicRotation);
    // GS1 QR Code needs FNC1 in first position, which the printer's QR field data cannot carry.
    if (b.Symbology == Symbology::Anker || b.Symbology == Symbology::MicroQr || b.Symbology == Symbology::Gs1QrCode)
        return WriteGraphic(c, b, WarningCode::GraphicNoCommand);
    if (b.Symbology == Symbology::QrCode && *orientation != FieldOrientation::Normal)
        return WriteGraphic(c, b, WarningCode::GraphicRotation);

    const QString value = c.Resolve(&b, b.Source);
    const PreparedBarcode prepared = BarcodeData::Prepare(b.Symbology, value, b.CheckDigit);
    if (!prepared.IsValid()) {
        c.Warn(CompileTools::ProblemCode(prepared.Problem), &b, prepared.Argument);
        return;
    }
    const int32_t dots = c.Dots(b.XDimension);
    const int32_t module = std::clamp(dots, 1, 10);
    if (module != dots) c.Warn(WarningCode::ModuleSizeAdjusted, &b, N(module));
    Field f{c, b, *orientation, value, prepared, module, std::max(c.Dots(b.BarHeight), 1),
            LabelLayout::TopLeft(b, *orientation)};
    WriteBySymbology(f);
}

}  // namespace TarelBarcode::Core
