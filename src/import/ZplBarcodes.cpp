#include "import/ZplBuilder.h"

#include "core/barcodes/BarcodeData.h"
#include "core/barcodes/BarcodeEncoder.h"
#include "core/barcodes/BarcodeLayout.h"
#include "core/barcodes/MaxiCodeShape.h"
#include "core/barcodes/SymbologyInfo.h"
#include "core/languages/SymbologyCommands.h"
#include "core/model/LabelLayout.h"
#include "import/ImportNumbers.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace TarelBarcode::Core {

using ImportNumbers::RoundEven;

namespace {

bool AllDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// ^BM's check digits: A none, B (the default) one mod 10, C two mod 10, D mod 11 and then mod 10;
// the first of two goes into the data, and the symbol's own mod 10 follows it. False where the
// first has no digit (a mod 11 of 10): only the mod 10 is kept.
bool MsiCheckDigits(QString& data, const QString& choice, CheckDigitOptions& check)
{
    check.Include = choice != u"A";
    if (choice == u"C") {
        const PreparedBarcode first = BarcodeData::Prepare(Symbology::Msi, data, CheckDigitOptions{});
        if (first.IsValid()) data = first.Data;
        return true;
    }
    if (choice != u"D" || data.isEmpty() || !AllDigits(data)) return true;
    // Weights 2 to 7 from the right, repeating.
    int64_t sum = 0;
    for (qsizetype i = 0; i < data.size(); ++i) sum += (data[data.size() - 1 - i].unicode() - u'0') * (2 + i % 6);
    const int64_t digit = (11 - sum % 11) % 11;
    if (digit == 10) return false;
    data += QChar(static_cast<char16_t>(u'0' + digit));
    return true;
}

// ^B1 N (the default) asks for two check digits. The symbol adds the second itself only from ten
// characters on; up to eight the first goes into the data, and the second then comes out the same.
QString Code11FirstOfTwoChecks(const QString& data)
{
    static constexpr QStringView alphabet = u"0123456789-";
    if (data.isEmpty() || data.size() > 8) return data;
    std::vector<int32_t> values;
    for (const QChar c : data) {
        const qsizetype v = alphabet.indexOf(c);
        if (v < 0) return data;
        values.push_back(static_cast<int32_t>(v));
    }
    return data + alphabet[BarcodeEncoder::Code11CheckValue(values, 10)];
}

// Each character has a code in the subset (the upper half of Latin-1 through FNC4); subset C
// data stay as written, an FNC1 among them apart.
bool FitsSubset(const QString& data, Code128Subset subset)
{
    return std::all_of(data.begin(), data.end(), [subset](QChar c) {
        const char16_t low = c.unicode() & 0x7F;
        switch (subset) {
        case Code128Subset::A:
            return c.unicode() <= 0xFF && low <= 95;
        case Code128Subset::B:
            return c.unicode() <= 0xFF && low >= 32;
        case Code128Subset::C:
            return c != ZplImporter::Builder::Code128Fnc1;
        case Code128Subset::Auto:
            return true;
        }
        return true;
    });
}

}  // namespace

// A barcode command's parameters and data as its reader leaves them.
struct ZplImporter::Builder::BarcodeRead {
    BarcodeRead(Builder& owner, const QString& code, const QString& args, QString data, Symbology kind)
        : Owner(owner),
          Code(code),
          Args(args),
          Data(std::move(data)),
          Kind(kind),
          Height(owner.BarHeight),
          Module(owner.ModuleWidth)
    {}

    Builder& Owner;
    const QString& Code;
    const QString& Args;
    QString Data;
    Symbology Kind;
    int64_t Height;
    int64_t Module;
    bool Line = false;
    bool Above = false;
    ClonePtr<BarcodeDetails> Details;
    std::optional<CheckDigitOptions> CheckDigit = CheckDigitOptions{};

    QString Arg(int index) const { return Builder::Arg(Args, index); }
    int32_t Int(int index, int32_t fallback) const { return Builder::Int(Args, index, fallback); }
    void CheckNumbers(std::initializer_list<int> indexes) { Owner.CheckNumbers(Code, Args, indexes); }
    void Note(ImportCode code, const QString& argument) { Owner.Note(code, argument); }
    void ReadLine(int first)
    {
        Line = Arg(first) != u"N";
        Above = Arg(first + 1) == u"Y";
    }
    void ReadHeight(int index)
    {
        CheckNumbers({index});
        Height = Int(index, Owner.BarHeight);
    }
    void ReadModule(int index, int32_t fallback)
    {
        CheckNumbers({index});
        Module = std::max(Int(index, fallback), 1);
    }
};

namespace {

using BarcodeRead = ZplImporter::Builder::BarcodeRead;
using Builder = ZplImporter::Builder;

void ReadLinear(BarcodeRead&)
{}

// The printer takes the ten digits of a UPC-A body with number system 0 and prints the UPC-E they
// shorten to: the value is that UPC-E's, and data of any other form stays as written.
void ReadUpcE(BarcodeRead& r)
{
    const QString& ten = r.Data;
    if (ten.size() != 10 || !AllDigits(ten)) return;
    const QString m = ten.left(5);
    const QString p = ten.mid(5);
    const QString candidates[] = {
        m.left(2) + p.mid(2, 3) + m[2],
        m.left(3) + p.mid(3, 2) + u'3',
        m.left(4) + p[4] + u'4',
        m + p[4],
    };
    for (const QString& six : candidates) {
        const QString seven = u'0' + six;
        if (BarcodeData::UpcEExpanded(seven).mid(1, 10) == ten) {
            r.Data = seven;
            return;
        }
    }
}

void ReadCode39(BarcodeRead& r)
{
    r.CheckDigit->Include = r.Arg(1) == u"Y";
}

void ReadMsi(BarcodeRead& r)
{
    if (!MsiCheckDigits(r.Data, r.Arg(1), *r.CheckDigit))
        r.Owner.UnreadableValues.insert(QStringLiteral("^BM ") + r.Arg(1));
}

void ReadCode11(BarcodeRead& r)
{
    if (r.Arg(1) != u"Y") r.Data = Code11FirstOfTwoChecks(r.Data);
}

void ReadAztec(BarcodeRead& r)
{
    r.ReadModule(1, 2);
    // 1 to 99 is an error-correction percentage; the other values fix a symbol size.
    const int32_t percent = r.Int(3, 0);
    if (percent >= 1 && percent <= 99) {
        auto d = std::make_unique<AztecDetails>();
        d->ErrorCorrection = percent;
        r.Details = std::move(d);
    } else if (AztecDetails::IsSymbolSize(percent)) {
        auto d = std::make_unique<AztecDetails>();
        d->SymbolSize = percent;
        r.Details = std::move(d);
    }
}

void ReadInterleaved(BarcodeRead& r)
{
    // The printer adds the check digit only when asked: ITF-14 only where 14 digits ending in
    // theirs print.
    const QString& data = r.Data;
    const bool check = r.Arg(4) == u"Y";
    const bool itf14 = AllDigits(data)
        && ((check && data.size() == 13)
            || (!check && data.size() == 14
                && data.back().unicode() - u'0' == BarcodeData::Gs1CheckDigit(QStringView(data).first(13))));
    r.Kind = itf14 ? Symbology::Itf14 : Symbology::Interleaved2Of5;
    if (!itf14) r.CheckDigit->Include = check;
}

void ReadPdf417(BarcodeRead& r)
{
    r.CheckNumbers({1});
    r.Height = r.Int(1, ImportNumbers::Checked32(3 * int64_t{r.Owner.ModuleWidth}));
    auto d = std::make_unique<Pdf417Details>();
    d->SecurityLevel = r.Int(2, 0);
    // The printer's default, error detection only, is no level the label holds: 0 is automatic there.
    if (d->SecurityLevel < 1) r.Note(ImportCode::Pdf417LevelZero, r.Owner.Name(QStringLiteral("Código")));
    d->Columns = r.Int(3, 0);
    d->Rows = r.Int(4, 0);
    d->Truncated = r.Arg(5) == u"Y";
    // Given neither, the printer lays the symbol out at two rows to a column; fixed here so every
    // reader of the written label agrees.
    if (d->Columns == 0 && d->Rows == 0)
        if (const Pdf417ShapeResult shape = BarcodeEncoder::Pdf417TwiceAsManyRows(*d, r.Data); shape.Found)
            d->Columns = shape.Columns;
    r.Details = std::move(d);
}

void ReadCode128(BarcodeRead& r)
{
    constexpr QChar fnc1 = Builder::Code128Fnc1;
    QString& data = r.Data;
    const QString mode = r.Arg(5);
    const auto ucc = mode == u"U" ? Builder::UccCase(data) : std::nullopt;
    // Mode A reads its data as they stand, and mode D only its FNC1 (">8"); the other modes
    // read every invocation code.
    Builder::Code128Reading c;
    if (mode == u"A") {
        c.Text = data;
    } else if (mode == u"D") {
        c.Text = QString(data).replace(QStringLiteral(">8"), QString(fnc1));
        while (c.Text.startsWith(fnc1)) c.Text.remove(0, 1);
    } else {
        c = Builder::ReadCode128(data);
    }
    r.Kind = mode == u"D" || c.Fnc1First ? Symbology::Gs1_128 : Symbology::Code128;
    if (ucc) {
        r.Kind = ucc->first;
        data = ucc->second;
    } else if (r.Kind == Symbology::Gs1_128) {
        data = Builder::Gs1Parenthesized(c.Text, QString(fnc1)).value_or(QString(c.Text).remove(fnc1));
    } else {
        data = c.Text;
        // Without a start code the printer starts in subset B. A subset stays only where the
        // whole symbol is in it.
        const std::optional<Code128Subset> start = mode == u"A" ? std::nullopt
            : c.Start                                           ? c.Start
                                                                : std::optional(Code128Subset::B);
        if (start && !c.Mixed && FitsSubset(data, *start)) {
            auto d = std::make_unique<Code128Details>();
            d->Subset = *start;
            r.Details = std::move(d);
        }
    }
}

void ReadMaxiCode(BarcodeRead& r)
{
    auto d = std::make_unique<MaxiCodeDetails>();
    d->Mode = std::clamp(r.Int(0, 2), 2, 6);
    r.Details = std::move(d);
}

void ReadMicroPdf417(BarcodeRead& r)
{
    auto d = std::make_unique<MicroPdf417Details>();
    d->Mode = r.Int(2, 0);
    r.Details = std::move(d);
}

void ReadCodabar(BarcodeRead& r)
{
    const QString start = r.Arg(5);
    const QString stop = r.Arg(6);
    r.Data =
        (start.size() == 1 ? start : QStringLiteral("A")) + r.Data + (stop.size() == 1 ? stop : QStringLiteral("A"));
}

void ReadQrCode(BarcodeRead& r)
{
    auto d = std::make_unique<QrCodeDetails>();
    d->Model = r.Int(1, 2);
    r.ReadModule(2, 2);
    if (r.Data.startsWith(QStringLiteral(">;>8"))) {
        r.Kind = Symbology::Gs1QrCode;
        d->ErrorCorrection = QrErrorCorrection::M;
        const QString rest = r.Data.mid(4);
        r.Data = Builder::Gs1Parenthesized(rest, QStringLiteral(">8")).value_or(rest);
    } else {
        bool bytes = false;
        auto [kept, level] = Builder::QrData(r.Data, r.Owner.Utf8, &bytes);
        r.Data = kept;
        d->ErrorCorrection = level;
        // The symbol is encoded in the modes its data call for: bytes forced on digits or capitals
        // print another, larger symbol.
        if (bytes) r.Note(ImportCode::QrModesNotKept, QStringLiteral("^BQ"));
    }
    r.Details = std::move(d);
}

void ReadDataBar(BarcodeRead& r)
{
    switch (r.Int(1, 1)) {
    case 2:
        r.Kind = Symbology::Gs1DataBarTruncated;
        break;
    case 3:
        r.Kind = Symbology::Gs1DataBarStacked;
        break;
    case 4:
        r.Kind = Symbology::Gs1DataBarStackedOmnidirectional;
        break;
    case 5:
        r.Kind = Symbology::Gs1DataBarLimited;
        break;
    case 6:
        r.Kind = r.Int(5, 22) < 22 ? Symbology::Gs1DataBarExpandedStacked : Symbology::Gs1DataBarExpanded;
        break;
    default:
        r.Kind = Symbology::Gs1DataBarOmnidirectional;
        break;
    }
    r.ReadModule(2, r.Owner.ModuleWidth);
}

void ReadDataMatrix(BarcodeRead& r)
{
    const QString escapeArg = r.Arg(6);
    const QString escape = escapeArg.size() == 1 ? escapeArg : QStringLiteral("~");
    r.ReadModule(1, 2);
    auto d = std::make_unique<DataMatrixDetails>();
    d->Columns = r.Int(3, 0);
    d->Rows = r.Int(4, 0);
    r.Details = std::move(d);
    if (r.Data.startsWith(escape + u'1')) {
        r.Kind = Symbology::Gs1DataMatrix;
        const QString rest = r.Data.mid(2);
        r.Data = Builder::Gs1Parenthesized(rest, escape + u'1').value_or(rest);
    }
}

void ReadPostal(BarcodeRead& r)
{
    if (r.Arg(4) == u"3") r.Kind = Symbology::UspsIntelligentMail;
}

using BarcodeReader = void (*)(BarcodeRead&);

BarcodeReader ReaderOf(ZplBarcodeReading reading)
{
    switch (reading) {
    case ZplBarcodeReading::Linear:
        return ReadLinear;
    case ZplBarcodeReading::UpcE:
        return ReadUpcE;
    case ZplBarcodeReading::Code11:
        return ReadCode11;
    case ZplBarcodeReading::Code39:
        return ReadCode39;
    case ZplBarcodeReading::Msi:
        return ReadMsi;
    case ZplBarcodeReading::Interleaved:
        return ReadInterleaved;
    case ZplBarcodeReading::Codabar:
        return ReadCodabar;
    case ZplBarcodeReading::Code128:
        return ReadCode128;
    case ZplBarcodeReading::Postal:
        return ReadPostal;
    case ZplBarcodeReading::DataBar:
        return ReadDataBar;
    case ZplBarcodeReading::Pdf417:
        return ReadPdf417;
    case ZplBarcodeReading::MicroPdf417:
        return ReadMicroPdf417;
    case ZplBarcodeReading::QrCode:
        return ReadQrCode;
    case ZplBarcodeReading::DataMatrix:
        return ReadDataMatrix;
    case ZplBarcodeReading::Aztec:
        return ReadAztec;
    case ZplBarcodeReading::MaxiCode:
        return ReadMaxiCode;
    }
    return ReadLinear;
}

}  // namespace

void ZplImporter::Builder::AddBarcode(const Field& field)
{
    const QString& code = *field.Command;
    const ZplBarcodeCommand* command = ZplBarcodeCommands::Find(code);
    if (!command) {
        Note(ImportCode::BarcodeNotSupported, QStringLiteral("^") + code);
        return;
    }
    const bool qr = command->Reading == ZplBarcodeReading::QrCode;
    // A QR Code always prints upright: neither its own orientation nor ^FW turns it.
    const QChar orientation = qr ? QChar(u'N') : Orientation(Arg(field.CommandArgs, 0), DefaultOrientation);
    BarcodeRead r(*this, code, field.CommandArgs, field.Data ? Decode(*field.Data, field.HexIndicator) : QString(),
                  command->Kind);
    if (command->HeightArg >= 0) r.ReadHeight(command->HeightArg);
    if (command->LineArg >= 0) r.ReadLine(command->LineArg);
    ReaderOf(command->Reading)(r);
    const QString& data = r.Data;
    const Symbology symbology = r.Kind;
    const int64_t height = r.Height;
    const int64_t module = r.Module;
    const bool line = r.Line;
    const bool above = r.Above;

    auto b = std::make_unique<BarcodeObject>();
    b->Name = Name(QStringLiteral("Código"));
    b->Symbology = symbology;
    b->XDimension = Um(module);
    b->BarHeight = Um(std::max<int64_t>(height, 1));
    b->RowHeight = symbology == Symbology::Pdf417
        ? std::clamp(RoundEven(static_cast<double>(std::max<int64_t>(height, 1)) / static_cast<double>(module)), 1, 30)
        : 0;
    if (symbology == Symbology::Pdf417 && height % module != 0 && height / module < 30)
        Note(ImportCode::Pdf417RowHeight, QString::number(height));
    b->WideToNarrowRatio = std::clamp(BarRatio, 2.0, 3.0);
    b->Details = std::move(r.Details);
    HumanReadableOptions text;
    text.AutoScale = true;
    text.Position = !line ? HumanReadablePosition::None
        : above           ? HumanReadablePosition::Above
                          : HumanReadablePosition::Below;
    b->HumanReadable = text;
    b->CheckDigit = r.CheckDigit;
    b->Source = Source(field, data);
    b->Width = Um(std::max<int64_t>(module * 20, module * 11 * data.size()));
    b->Height = b->BarHeight;
    // The symbol as the encoder draws it, unturned: the label's size and the ^FT origin follow it.
    const bool matrix = SymbologyInfo::Get(symbology).IsTwoDimensional();
    const auto drawn = BarcodeLayout::DrawingBox(*b, data, Dpi, FieldOrientation::Normal);
    if (drawn) {
        b->Width = Um(drawn->Width);
        if (matrix) b->Height = Um(drawn->Height);
    } else if (symbology == Symbology::MaxiCode) {
        // Data it can't hold leave it at its one size all the same.
        b->Width = MaxiCodeShape::Size.Width;
        b->Height = MaxiCodeShape::Size.Height;
    }

    // The field's origin stands on the bars (on a matrix symbol's modules): ^FO is their top left
    // corner, ^FT their foot at the symbol's start, both turned with the field. The
    // interpretation line lies outside them.
    Place(*b, field.X, field.Y, orientation);
    int64_t x = field.X;
    int64_t y = field.Y;
    const auto turn = LabelLayout::ToOrientation(b->Rotation).value_or(FieldOrientation::Normal);
    if (const auto bars = BarcodeLayout::BarsBox(*b, data, Dpi, turn)) {
        int64_t rx = bars->X;
        int64_t ry = bars->Y;
        if (field.Typeset) {
            const int64_t right = int64_t{bars->X} + bars->Width;
            const int64_t bottom = int64_t{bars->Y} + bars->Height;
            switch (orientation.unicode()) {
            case u'R':
                break;
            case u'I':
                rx = right;
                break;
            case u'B':
                rx = right;
                ry = bottom;
                break;
            default:
                ry = bottom;
                // The printer puts a QR Code's foot seven modules above the ^FT origin.
                if (qr) ry += 7 * module;
                break;
            }
        } else if (orientation == u'N' && qr) {
            // The printer sets a QR Code below its ^FO origin by the ^BY height less one dot.
            ry -= BarHeight - 1;
        }
        x += field.X - rx;
        y += field.Y - ry;
    } else if (field.Typeset && orientation == u'N') {
        y -= height;
    }
    Place(*b, x, y, orientation);
    if (const auto corrected = BarcodeData::CorrectedCheckDigit(*b, data))
        Note(ImportCode::CheckDigitReplaced, b->Name + u' ' + *corrected);
    Document.Objects.emplace_back(std::move(b));
}

ZplImporter::Builder::Code128Reading ZplImporter::Builder::ReadCode128(const QString& data)
{
    Code128Reading r;
    qsizetype i = 0;
    if (data.startsWith(QStringLiteral(">9")))
        r.Start = Code128Subset::A;
    else if (data.startsWith(QStringLiteral(">:")))
        r.Start = Code128Subset::B;
    else if (data.startsWith(QStringLiteral(">;")))
        r.Start = Code128Subset::C;
    if (r.Start) i = 2;
    Code128Subset current = r.Start.value_or(Code128Subset::B);
    // FNC4 lifts the next character into the upper half of Latin-1; two in a row lift all that follow.
    bool fnc4Next = false;
    bool fnc4All = false;
    bool fnc4Last = false;
    const auto put = [&](char16_t u) {
        if (u < 128 && fnc4Next != fnc4All) u += 128;
        fnc4Next = fnc4Last = false;
        r.Text += QChar(u);
    };
    const auto fnc4 = [&] {
        if (fnc4Last) {
            fnc4All = !fnc4All;
            fnc4Next = fnc4Last = false;
        } else {
            fnc4Next = fnc4Last = true;
        }
    };
    const auto change = [&](Code128Subset to) {
        current = to;
        r.Mixed = true;
        fnc4Last = false;
    };
    // The character of a code value in subset A or B (C takes B's: it has no characters).
    const auto character = [&current](int32_t v) -> char16_t {
        if (current == Code128Subset::A) return static_cast<char16_t>(v < 64 ? v + 32 : v - 64);
        return static_cast<char16_t>(v + 32);
    };
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    for (; i < data.size(); ++i) {
        const char16_t c = data[i].unicode();
        if (current == Code128Subset::A && c != u'>') {
            // Subset A is written in pairs of digits, each the code value of one character; what
            // is not a pair has no character.
            if (i + 1 == data.size() || !isDigit(data[i]) || !isDigit(data[i + 1])) continue;
            const int32_t v = (c - u'0') * 10 + (data[++i].unicode() - u'0');
            if (v < 96)
                put(character(v));
            else if (v == 99)
                change(Code128Subset::C);
            else
                r.Mixed = true;
            continue;
        }
        if (c != u'>' || i + 1 == data.size()) {
            put(c);
            continue;
        }
        const char16_t code = data[++i].unicode();
        switch (code) {
        case u'0':
            put(character(30));
            break;
        case u'<':
            put(character(62));
            break;
        case u'=':
            put(character(94));
            break;
        case u'1':
            put(character(95));
            break;
        case u'4':
            // SHIFT: one character of the other subset, which the automatic subsets find by themselves.
            r.Mixed = true;
            break;
        case u'5':
            if (current == Code128Subset::C) {
                put(u'>');
                put(code);
            } else {
                change(Code128Subset::C);
            }
            break;
        case u'6':
            if (current == Code128Subset::B)
                fnc4();
            else
                change(Code128Subset::B);
            break;
        case u'7':
            if (current == Code128Subset::A)
                fnc4();
            else
                change(Code128Subset::A);
            break;
        case u'8':
            // First in the symbol it makes GS1-128; inside, a reader passes it on as GS.
            if (r.Text.isEmpty() && !r.Fnc1First)
                r.Fnc1First = true;
            else
                r.Text += Code128Fnc1;
            break;
        default:
            // FNC2, FNC3 and start codes inside the data have no character: they stay as written.
            put(u'>');
            put(code);
            break;
        }
    }
    return r;
}

// UCC case mode: 19 digits, cut or filled with zeros on the left, and their mod 10 check digit,
// after FNC1. Other data prints as the plain Code 128 of its mode.
std::optional<std::pair<Symbology, QString>> ZplImporter::Builder::UccCase(const QString& data)
{
    if (data.isEmpty() || !AllDigits(data)) return std::nullopt;
    QString digits = data.left(19);
    digits.prepend(QString(19 - digits.size(), u'0'));
    if (digits.startsWith(QStringLiteral("00"))) return std::pair{Symbology::Sscc, digits.mid(2)};
    const QString full = digits + QChar(u'0' + BarcodeData::Gs1CheckDigit(digits));
    if (auto gs1 = Gs1Parenthesized(full, QStringLiteral(">8"))) return std::pair{Symbology::Gs1_128, *gs1};
    return std::pair{Symbology::Code128, full};
}

std::optional<QString> ZplImporter::Builder::Gs1Parenthesized(const QString& text, const QString& separator)
{
    QString out;
    for (const QString& piece : text.split(separator, Qt::SkipEmptyParts)) {
        QStringView rest(piece);
        while (!rest.isEmpty()) {
            const int32_t n = Gs1AiLength(rest);
            if (n == 0 || rest.size() < n) return std::nullopt;
            const QStringView ai = rest.first(n);
            rest = rest.mid(n);
            const int64_t length = BarcodeData::Gs1FixedLength(ai).value_or(static_cast<int32_t>(rest.size()));
            if (length <= 0 || length > rest.size()) return std::nullopt;
            out += u'(' + ai.toString() + u')' + rest.first(static_cast<qsizetype>(length)).toString();
            rest = rest.mid(static_cast<qsizetype>(length));
        }
    }
    if (out.isEmpty()) return std::nullopt;
    return out;
}

int32_t ZplImporter::Builder::Gs1AiLength(QStringView c)
{
    if (c.size() < 2 || c[0] < u'0' || c[0] > u'9') return 0;
    if (c[1] < u'0' || c[1] > u'9') return 0;
    const int pair = (c[0].unicode() - u'0') * 10 + (c[1].unicode() - u'0');
    switch (pair) {
    case 23:
    case 24:
    case 25:
    case 40:
    case 41:
    case 42:
    case 71:
        return 3;
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 39:
    case 43:
    case 70:
    case 72:
    case 80:
    case 81:
    case 82:
        return 4;
    default:
        return 2;
    }
}

namespace {

bool MixedModeHeader(QStringView data)
{
    // "D", symbol number and count (two digits each), parity (two hex digits), comma.
    if (data.size() < 8 || data[0] != u'D' || data[7] != u',' || !AllDigits(data.mid(1, 4))) return false;
    bool hex = false;
    static_cast<void>(data.mid(5, 2).toInt(&hex, 16));
    return hex;
}

// Manual input: each segment is its character mode and its data, byte segments with their
// four-digit count; segments are separated by commas. `forced` is set where a byte segment holds
// only characters an automatic encoding takes in a shorter mode.
std::optional<QString> ManualSegments(QStringView body, bool utf8, bool* forced)
{
    static const QString shorter = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:");
    QString out;
    while (!body.isEmpty()) {
        const QChar mode = body[0].toUpper();
        qsizetype take = 0;
        if (mode == u'B') {
            if (body.size() < 5 || !AllDigits(body.mid(1, 4))) return std::nullopt;
            const int32_t count = body.mid(1, 4).toInt();
            body = body.mid(5);
            // The count is of bytes: under UTF-8 a character may take several.
            for (int32_t bytes = 0; take < body.size() && bytes < count; ++take) {
                const char16_t u = body[take].unicode();
                if (!utf8 || u < 0x80)
                    bytes += 1;
                else if (u < 0x800)
                    bytes += 2;
                else if (QChar::isHighSurrogate(u) && take + 1 < body.size()) {
                    bytes += 4;
                    ++take;
                } else
                    bytes += 3;
            }
            const QStringView segment = body.first(take);
            if (forced && !segment.isEmpty()
                && std::all_of(segment.begin(), segment.end(), [](QChar c) { return shorter.contains(c); }))
                *forced = true;
        } else if (mode == u'N' || mode == u'A' || mode == u'K') {
            body = body.mid(1);
            const qsizetype comma = body.indexOf(u',');
            take = comma < 0 ? body.size() : comma;
        } else {
            return std::nullopt;
        }
        out += body.first(take);
        body = body.mid(take);
        if (body.isEmpty()) break;
        // The count ends the segment: what follows it without a comma is no data of the symbol.
        if (body[0] != u',') break;
        body = body.mid(1);
    }
    return out;
}

}  // namespace

std::pair<QString, QrErrorCorrection> ZplImporter::Builder::QrData(const QString& data, bool utf8, bool* forcedBytes)
{
    QStringView rest(data);
    if (MixedModeHeader(rest)) rest = rest.mid(8);
    const qsizetype comma = rest.indexOf(u',');
    if (comma < 0 || comma >= 4) return {data, QrErrorCorrection::M};
    const QChar level = rest.isEmpty() ? QChar() : rest[0].toUpper();
    const QrErrorCorrection e = level == u'H' ? QrErrorCorrection::H
        : level == u'L'                       ? QrErrorCorrection::L
        : level == u'Q'                       ? QrErrorCorrection::Q
                                              : QrErrorCorrection::M;
    const QStringView body = rest.mid(comma + 1);
    const bool manual = comma >= 2 && rest[1].toUpper() == u'M';
    if (manual) {
        if (auto segments = ManualSegments(body, utf8, forcedBytes)) return {*segments, e};
    }
    return {body.toString(), e};
}

}  // namespace TarelBarcode::Core
