#include "import/TsplImporter.h"

#include "core/model/Units.h"
#include "import/ImportNumbers.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <map>

namespace TarelBarcode::Core {

using ImportNumbers::RoundEven;

namespace {

// Glyph heights in dots of the resident bitmap fonts.
std::optional<int32_t> FontHeight(const QString& font)
{
    static const std::map<QString, int32_t> heights{{"1", 12}, {"2", 20}, {"3", 24}, {"4", 32},
                                                    {"5", 48}, {"6", 19}, {"7", 27}, {"8", 25}};
    const auto it = heights.find(font);
    if (it == heights.end()) return std::nullopt;
    return it->second;
}

std::optional<CodeKind> CodeType(const QString& type)
{
    using S = Symbology;
    static const std::map<QString, CodeKind> types{
        {"128", {S::Code128, {}}},
        {"128M", {S::Code128, {}}},
        {"EAN128", {S::Gs1_128, {}}},
        {"25", {S::Interleaved2Of5, false}},
        {"25C", {S::Interleaved2Of5, true}},
        {"39", {S::Code39FullAscii, false}},
        {"39C", {S::Code39FullAscii, true}},
        {"39S", {S::Code39, false}},
        {"93", {S::Code93, {}}},
        {"11", {S::Code11, {}}},
        {"CODA", {S::Codabar, {}}},
        {"MSI", {S::Msi, false}},
        {"MSIC", {S::Msi, true}},
        {"EAN8", {S::Ean8, {}}},
        {"EAN8+2", {S::Ean8, {}}},
        {"EAN8+5", {S::Ean8, {}}},
        {"EAN13", {S::Ean13, {}}},
        {"EAN13+2", {S::Ean13, {}}},
        {"EAN13+5", {S::Ean13, {}}},
        {"UPCA", {S::UpcA, {}}},
        {"UPCA+2", {S::UpcA, {}}},
        {"UPCA+5", {S::UpcA, {}}},
        {"UPCE", {S::UpcE, {}}},
        {"UPCE+2", {S::UpcE, {}}},
        {"UPCE+5", {S::UpcE, {}}},
        {"ITF14", {S::Itf14, {}}},
    };
    return FindCodeKind(types, type);
}

bool SkippedQuietly(const QString& word)
{
    static const QStringList words{"INITIALPRINTER", "LIMITFEED", "FORMFEED", "CODEPAGE", "BACKFEED",
                                   "SELFTEST",       "OFFSET",    "SHIFT",    "SOUND",    "FEED",
                                   "HOME",           "CUT",       "SET"};
    return words.contains(word);
}

}  // namespace

ZplImportResult TsplImporter::Import(const QByteArray& bytes, int32_t dpi, const QString& name,
                                     const CancellationToken& token)
{
    Builder builder(dpi);
    builder.Token = token;
    builder.Run(QString::fromLatin1(bytes));
    return builder.Finish(name, builder.Valid, ImportCode::ErrNotTspl);
}

void TsplImporter::Builder::Run(const QString& text)
{
    Reader reader(text);
    while (!reader.AtEnd() && !Full()) {
        Token.ThrowIfCancellationRequested();
        const qsizetype start = reader.Position;
        const QString line = reader.NextLine().trimmed();
        if (line.isEmpty()) continue;
        const qsizetype blank = line.indexOf(u' ');
        const QString word = (blank < 0 ? line : line.left(blank)).toUpper();
        const QString arguments = blank < 0 ? QString() : line.mid(blank + 1);
        if (word == u"BITMAP") {
            const qsizetype at = text.indexOf(QStringLiteral("BITMAP"), start, Qt::CaseInsensitive);
            // Bytes per row times rows, in 64 bits: the product of two saturated values still fits.
            const auto size = [](const QString& header) {
                const QStringList t = Split(header);
                return int64_t{Int(t, 2, 0)} * Int(t, 3, 0);
            };
            const auto [header, data] = reader.Binary(at + 6, 5, size);
            if (!Printed) {
                const QStringList t = Split(header);
                AddBitmap(Int(t, 0, 0), Int(t, 1, 0), Int(t, 2, 0), Int(t, 3, 0), data, true);
            }
            continue;
        }
        if (!Printed || word == u"CLS" || word == u"PRINT") Apply(word, arguments);
    }
}

void TsplImporter::Builder::Apply(const QString& command, const QString& arguments)
{
    const QStringList t = Split(arguments, &Unescape);
    const auto n = [&t](qsizetype i, int32_t fallback = 0) { return int64_t{Int(t, i, fallback)}; };
    const QString& last = t.back();
    if (command == u"SIZE") {
        Document.Setup.Width = Length(t.value(0));
        Document.Setup.Height = Length(t.value(1));
        SizeSet = Document.Setup.Width > 0 && Document.Setup.Height > 0;
    } else if (command == u"GAP") {
        Document.PrintDefaults.Sensing = Length(t.value(0)) != 0 ? MediaSensing::Gap : MediaSensing::Continuous;
    } else if (command == u"BLINE") {
        Document.PrintDefaults.Sensing = MediaSensing::BlackMark;
    } else if (command == u"DIRECTION") {
        Document.Setup.Rotated180 = n(0) == 1;
    } else if (command == u"SPEED") {
        const int64_t speed = n(0, 4);
        Document.PrintDefaults.Speed = static_cast<int32_t>(speed <= 0 ? 1 : std::min<int64_t>(speed, 14));
    } else if (command == u"DENSITY") {
        Document.PrintDefaults.Darkness = static_cast<int32_t>(std::clamp<int64_t>(2 * n(0, 8), 0, 30));
    } else if (command == u"CLS") {
        Valid = true;
    } else if (command == u"PRINT") {
        Valid = true;
        ++Formats;
        Printed = true;
    } else if (command == u"TEXT") {
        Text(t);
    } else if (command == u"BARCODE") {
        Barcode(t);
    } else if (command == u"QRCODE") {
        auto d = std::make_unique<QrCodeDetails>();
        const QString level = t.value(2).toUpper();
        d->ErrorCorrection = level == u"L" || level == u"0" ? QrErrorCorrection::L
            : level == u"Q" || level == u"2"                ? QrErrorCorrection::Q
            : level == u"H" || level == u"3"                ? QrErrorCorrection::H
                                                            : QrErrorCorrection::M;
        d->Model = 2;
        for (qsizetype i = 6; i < t.size(); ++i)
            if (t[i].size() == 2 && t[i][0] == u'M') {
                d->Model = t[i] == u"M1" ? 1 : 2;
                break;
            }
        d->Version = 0;
        AddMatrix(n(0), n(1), Int(t, 5, 0), Symbology::QrCode, n(3, 4), Content(last), std::move(d));
    } else if (command == u"DMATRIX") {
        int64_t module = 4;
        ClonePtr<BarcodeDetails> details;
        for (qsizetype i = 4; i + 1 < t.size(); ++i)
            if (t[i].startsWith(u'x', Qt::CaseInsensitive)) {
                module = ImportNumbers::ParseInt32(QStringView(t[i]).mid(1)).value_or(4);
                // Rows and columns may follow the module, before the data.
                std::optional<int32_t> rows, columns;
                if (i + 3 < t.size()) {
                    rows = ImportNumbers::ParseInt32(t[i + 1]);
                    columns = ImportNumbers::ParseInt32(t[i + 2]);
                }
                if (rows && columns && *rows > 0 && *columns > 0) {
                    auto d = std::make_unique<DataMatrixDetails>();
                    d->Rows = *rows;
                    d->Columns = *columns;
                    details = std::move(d);
                }
                break;
            }
        AddMatrix(n(0), n(1), 0, Symbology::DataMatrix, module, Content(last), std::move(details));
        // The area the symbol is drawn in: written back as it came.
        LabelObject& area = *Document.Objects.back();
        area.Width = Um(std::max<int64_t>(n(2), 1));
        area.Height = Um(std::max<int64_t>(n(3), 1));
    } else if (command == u"BOX") {
        AddBox(QStringLiteral("Rectangulo"), n(0), n(1), n(2) - n(0), n(3) - n(1), n(4, 1), false, n(5));
    } else if (command == u"BAR") {
        AddBox(QStringLiteral("Rectangulo"), n(0), n(1), n(2), n(3), 0, true, 0);
    } else if (command == u"REVERSE") {
        AddInverse(n(0), n(1), n(2), n(3));
    } else if (command == u"CIRCLE") {
        Ellipse(n(0), n(1), n(2), n(2), n(3, 1));
    } else if (command == u"ELLIPSE") {
        Ellipse(n(0), n(1), n(2), n(3), n(4, 1));
    } else if (command == u"REFERENCE") {
        ReferenceX = std::clamp<int64_t>(n(0), 0, INT32_MAX);
        ReferenceY = std::clamp<int64_t>(n(1), 0, INT32_MAX);
    } else if (command == u"ERASE") {
        // A white area: what lies under it does not print.
        AddBox(QStringLiteral("Rectangulo"), n(0), n(1), n(2), n(3), 0, true, 0);
        ObjectAs<RectangleObject>(Document.Objects.back().get())->Fill = FillStyle::Clear;
    } else if (command == u"PDF417") {
        Pdf417(t);
    } else if (command == u"CODEPAGE") {
        Utf8 = t.value(0).compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive) == 0;
    } else if (!SkippedQuietly(command)) {
        IgnoredCommands.insert(command);
    }
}

void TsplImporter::Builder::Text(const QStringList& t)
{
    const QString font = t.value(2);
    const int32_t x = std::max(Int(t, 4, 1), 1);
    const int32_t y = std::max(Int(t, 5, 1), 1);
    TextAlignment alignment = TextAlignment::Left;
    if (t.size() >= 8) {
        const int32_t a = Int(t, 6, 0);
        alignment = a == 2 ? TextAlignment::Center : a == 3 ? TextAlignment::Right : TextAlignment::Left;
    }
    double points = y;
    if (const auto h = FontHeight(font)) {
        // The heights are 203-dpi dots whatever the printer's resolution.
        points = ImportNumbers::RoundEvenTenths(static_cast<double>(y) * *h * Dpi / 203.0 * 72.0 / Dpi);
        Note(ImportCode::BitmapFontsScaled, font);
    }
    const double widthScale = static_cast<double>(x) * 100.0 / y;
    AddText(Int(t, 0, 0), Int(t, 1, 0), Int(t, 3, 0), points, widthScale, Content(t.back()), false, alignment);
}

void TsplImporter::Builder::Barcode(const QStringList& t)
{
    const QString type = t.value(2).toUpper();
    const auto kind = CodeType(type);
    if (!kind) {
        Note(ImportCode::BarcodeNotSupported, type);
        return;
    }
    const int64_t narrow = std::max(Int(t, 6, 2), 1);
    const int64_t wide = Int(t, 7, static_cast<int32_t>(std::min<int64_t>(3 * narrow, INT32_MAX)));
    const double ratio = static_cast<double>(std::max(wide, narrow)) / static_cast<double>(narrow);
    const int32_t readable = Int(t, 4, 0);
    AddBarcode(Int(t, 0, 0), Int(t, 1, 0), Int(t, 5, 0), kind->Kind, narrow, ratio, Int(t, 3, 80), readable > 0,
               Content(t.back()), kind->CheckDigit);
    // 3 sets the text at the right end of the bars; a barcode's text is always centred here.
    if (readable == 3) Note(ImportCode::HumanReadableCentred, Document.Objects.back()->Name);
}

void TsplImporter::Builder::Pdf417(const QStringList& t)
{
    // x, y, width, height, turn, then options of a letter and a number, then the data.
    auto d = std::make_unique<Pdf417Details>();
    int64_t module = 3;
    int64_t rowHeight = 0;
    for (qsizetype i = 5; i + 1 < t.size(); ++i) {
        const QString& option = t[i];
        if (option.size() < 2) continue;
        const auto value = ImportNumbers::ParseInt32(QStringView(option).mid(1));
        if (!value) continue;
        switch (option[0].toUpper().unicode()) {
        case u'E':
            d->SecurityLevel = std::clamp(*value, 0, 8);
            break;
        case u'W':
            module = std::max(*value, 1);
            break;
        case u'H':
            rowHeight = std::max(*value, 1);
            break;
        case u'R':
            d->Rows = std::clamp(*value, 0, 90);
            break;
        case u'C':
            d->Columns = std::clamp(*value, 0, 30);
            break;
        case u'T':
            d->Truncated = *value == 1;
            break;
        default:
            break;
        }
    }
    AddMatrix(Int(t, 0, 0), Int(t, 1, 0), Int(t, 4, 0), Symbology::Pdf417, module, Content(t.back()), std::move(d));
    auto& b = static_cast<BarcodeObject&>(*Document.Objects.back());
    b.RowHeight = rowHeight > 0 ? std::clamp(RoundEven(static_cast<double>(rowHeight) / module), 1, 30) : 3;
}

void TsplImporter::Builder::Ellipse(int64_t x, int64_t y, int64_t width, int64_t height, int64_t thickness)
{
    auto e = std::make_unique<EllipseObject>();
    e->Name = NextName(QStringLiteral("Elipse"));
    e->X = AtX(x);
    e->Y = AtY(y);
    e->Width = Um(width);
    e->Height = Um(height);
    e->OutlineThickness = Um(std::max<int64_t>(thickness, 1));
    e->Fill = FillStyle::None;
    Document.Objects.emplace_back(std::move(e));
}

int32_t TsplImporter::Builder::Length(const QString& text) const
{
    const QString t = text.trimmed().toLower();
    qsizetype end = 0;
    while (end < t.size() && ((t[end] >= u'0' && t[end] <= u'9') || t[end] == u'.')) ++end;
    const double number = ImportNumbers::ParseDouble(QStringView(t).first(end)).value_or(0.0);
    if (t.endsWith(QStringLiteral("mm"))) return RoundEven(number * 1000.0);
    if (t.endsWith(QStringLiteral("dot"))) return Um(RoundEven(number));
    return RoundEven(number * 25400.0);
}

QString TsplImporter::Builder::Unescape(const QString& token)
{
    QString out = token;
    out.replace(QStringLiteral("\\[\"]"), QStringLiteral("\""));
    return out;
}

// Under CODEPAGE UTF-8 the text bytes are UTF-8; bytes that are not stay Latin-1.
QString TsplImporter::Builder::Content(const QString& token) const
{
    if (!Utf8) return token;
    QStringDecoder strict(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = strict(token.toLatin1());
    return strict.hasError() ? token : text;
}

}  // namespace TarelBarcode::Core
