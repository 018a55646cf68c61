#include "import/EplImporter.h"

#include "core/model/Units.h"
#include "import/ImportNumbers.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace TarelBarcode::Core {

using ImportNumbers::RoundEven;

namespace {

std::optional<CodeKind> CodeType(const QString& type)
{
    using S = Symbology;
    static const std::map<QString, CodeKind> types{
        {"1", {S::Code128, {}}},
        {"1A", {S::Code128, {}}},
        {"1B", {S::Code128, {}}},
        {"1C", {S::Code128, {}}},
        {"1E", {S::Gs1_128, {}}},
        {"2", {S::Interleaved2Of5, false}},
        {"2C", {S::Interleaved2Of5, true}},
        {"2D", {S::Interleaved2Of5, true}},
        {"2G", {S::Interleaved2Of5, {}}},
        {"3", {S::Code39, false}},
        {"3C", {S::Code39, true}},
        {"9", {S::Code93, {}}},
        {"K", {S::Codabar, {}}},
        {"M", {S::Msi, {}}},
        {"E30", {S::Ean13, {}}},
        {"E32", {S::Ean13, {}}},
        {"E35", {S::Ean13, {}}},
        {"E80", {S::Ean8, {}}},
        {"E82", {S::Ean8, {}}},
        {"E85", {S::Ean8, {}}},
        {"UA0", {S::UpcA, {}}},
        {"UA2", {S::UpcA, {}}},
        {"UA5", {S::UpcA, {}}},
        {"UE0", {S::UpcE, {}}},
        {"UE2", {S::UpcE, {}}},
        {"UE5", {S::UpcE, {}}},
    };
    return FindCodeKind(types, type);
}

// Rotations 0 to 3 as degrees, held within 32 bits.
int32_t QuarterTurns(int32_t turns)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{turns} * 90, INT32_MIN, INT32_MAX));
}

}  // namespace

ZplImportResult EplImporter::Import(const QByteArray& bytes, int32_t dpi, const QString& name,
                                    const CancellationToken& token)
{
    Builder builder(dpi);
    builder.Token = token;
    builder.Run(QString::fromLatin1(bytes));
    return builder.Finish(name, builder.Valid, ImportCode::ErrNotEpl);
}

void EplImporter::Builder::Run(const QString& text)
{
    Reader reader(text);
    while (!reader.AtEnd() && !Full()) {
        Token.ThrowIfCancellationRequested();
        const qsizetype start = reader.Position;
        const QString line = reader.NextLine();
        if (line.isEmpty() || line.startsWith(u';')) continue;
        if (line.startsWith(QStringLiteral("GW"))) {
            // The data are read by their size, so bytes that look like line ends or commands stay data.
            const auto size = [](const QString& header) {
                const QStringList t = Split(header);
                return int64_t{Int(t, 2, 0)} * Int(t, 3, 0);
            };
            const auto [header, data] = reader.Binary(start + 2, 4, size);
            if (!Printed) {
                const QStringList t = Split(header);
                AddBitmap(Int(t, 0, 0), Int(t, 1, 0), Int(t, 2, 0), Int(t, 3, 0), data, true);
            }
            continue;
        }
        Apply(line);
    }
    if (WidthDots > 0) Document.Setup.Width = Um(WidthDots);
    if (HeightDots > 0) Document.Setup.Height = Um(HeightDots);
    SizeSet = WidthDots > 0 && HeightDots > 0;
}

void EplImporter::Builder::Apply(const QString& line)
{
    static const QStringList twoLetters{"LO", "LE", "LW", "LS", "ZT", "ZB"};
    const QString word = line.size() >= 2 && twoLetters.contains(line.left(2)) ? line.left(2) : line.left(1);
    const QStringList t = Split(line.mid(word.size()), &Unescape);
    if (Printed && word != u"N" && word != u"P") return;
    // Arguments count from 1 as the language does: p(1) is the first token.
    const auto p = [&t](qsizetype i, int32_t fallback = 0) { return int64_t{Int(t, i - 1, fallback)}; };
    if (word == u"A") {
        Text(t);
    } else if (word == u"B") {
        Barcode(t);
    } else if (word == u"b") {
        Matrix(t);
    } else if (word == u"D") {
        Document.PrintDefaults.Darkness = static_cast<int32_t>(std::clamp<int64_t>(2 * p(1, 8), 0, 30));
    } else if (word == u"LE") {
        AddInverse(p(1), p(2), p(3), p(4));
    } else if (word == u"LO") {
        AddBox(QStringLiteral("Rectangulo"), p(1), p(2), p(3), p(4), 0, true, 0);
    } else if (word == u"LS") {
        AddLine(p(1), p(2), p(4), p(5), p(3, 1));
    } else if (word == u"LW") {
        Note(ImportCode::EraseIgnored);
    } else if (word == u"N") {
        Valid = true;
    } else if (word == u"P") {
        Valid = true;
        ++Formats;
        Printed = true;
    } else if (word == u"Q") {
        HeightDots = static_cast<int32_t>(p(1));
        const QString gap = t.value(1).toUpper();
        Document.PrintDefaults.Sensing = gap.startsWith(u'B') ? MediaSensing::BlackMark
            : t.value(1) == u"0"                              ? MediaSensing::Continuous
                                                              : MediaSensing::Gap;
    } else if (word == u"q") {
        WidthDots = static_cast<int32_t>(p(1));
    } else if (word == u"R") {
        ReferenceX = std::clamp<int64_t>(p(1), 0, INT32_MAX);
        ReferenceY = std::clamp<int64_t>(p(2), 0, INT32_MAX);
    } else if (word == u"S") {
        Document.PrintDefaults.Speed = static_cast<int32_t>(std::clamp<int64_t>(p(1, 3), 1, 6));
    } else if (word == u"X") {
        AddBox(QStringLiteral("Rectangulo"), p(1), p(2), p(4) - p(1), p(5) - p(2), p(3, 1), false, 0);
    } else if (word == u"ZT") {
        Document.Setup.Rotated180 = false;
    } else if (word == u"ZB") {
        Document.Setup.Rotated180 = true;
    } else if (!QStringView(u"IJOUWZfor").contains(word) || word.size() != 1) {
        IgnoredCommands.insert(word);
    }
}

void EplImporter::Builder::Text(const QStringList& t)
{
    const int32_t font = Int(t, 3, 1);
    const int32_t h = std::max(Int(t, 4, 1), 1);
    const int32_t v = std::max(Int(t, 5, 1), 1);
    const int32_t cell = font == 1 ? 12 : font == 2 ? 16 : font == 3 ? 20 : font == 4 ? 24 : font == 5 ? 48 : 24;
    Note(ImportCode::BitmapFontsScaled, QString::number(font));
    // The cells are 203-dpi dots whatever the printer's resolution.
    const double points = ImportNumbers::RoundEvenTenths(static_cast<double>(v) * cell * Dpi / 203.0 * 72.0 / Dpi);
    // The two multipliers are independent: the width is h of the cell's own to v of its height.
    const double widthScale = static_cast<double>(h) * 100.0 / v;
    const bool inverse = t.value(6).compare(QStringLiteral("R"), Qt::CaseInsensitive) == 0;
    AddText(Int(t, 0, 0), Int(t, 1, 0), QuarterTurns(Int(t, 2, 0)), points, widthScale, t.back(), inverse,
            TextAlignment::Left);
}

void EplImporter::Builder::Barcode(const QStringList& t)
{
    const QString type = t.size() >= 4 ? t[3].toUpper() : QString();
    const auto kind = CodeType(type);
    if (!kind) {
        Note(ImportCode::BarcodeNotSupported, type);
        return;
    }
    const int64_t narrow = std::max(Int(t, 4, 2), 1);
    const int64_t wide = Int(t, 5, static_cast<int32_t>(std::min<int64_t>(3 * narrow, INT32_MAX)));
    const double ratio = static_cast<double>(std::max(wide, narrow)) / static_cast<double>(narrow);
    const bool text = t.value(7).compare(QStringLiteral("B"), Qt::CaseInsensitive) == 0;
    AddBarcode(Int(t, 0, 0), Int(t, 1, 0), QuarterTurns(Int(t, 2, 0)), kind->Kind, narrow, ratio, Int(t, 6, 80), text,
               t.back(), kind->CheckDigit);
}

void EplImporter::Builder::Matrix(const QStringList& t)
{
    const QString type = t.value(2).toUpper();
    const Symbology symbology = type == u"Q" ? Symbology::QrCode
        : type == u"D"                       ? Symbology::DataMatrix
        : type == u"P"                       ? Symbology::Pdf417
                                             : Symbology::Anker;
    if (symbology == Symbology::Anker) {
        Note(ImportCode::BarcodeNotSupported, QStringLiteral("b") + type);
        return;
    }
    int64_t module = 3;
    for (qsizetype i = 3; i + 1 < t.size(); ++i)
        if (t[i].size() >= 2 && (t[i][0] == u's' || t[i][0] == u'S')) {
            module = ImportNumbers::ParseInt32(QStringView(t[i]).mid(1)).value_or(3);
            break;
        }
    AddMatrix(Int(t, 0, 0), Int(t, 1, 0), 0, symbology, module, t.back(), {});
}

QString EplImporter::Builder::Unescape(const QString& token)
{
    QString out = token;
    out.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    out.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return out;
}

}  // namespace TarelBarcode::Core
