#include "core/barcodes/BarcodeData.h"

#include "core/model/LabelObjects.h"

#include <algorithm>

namespace TarelBarcode::Core {

namespace {

using P = BarcodeDataProblem;

const QString Digits = QStringLiteral("0123456789");
const QString Code39Set = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");

PreparedBarcode Fail(P problem, std::optional<QString> argument)
{
    PreparedBarcode result;
    result.Problem = problem;
    result.Argument = std::move(argument);
    return result;
}

PreparedBarcode Ok(QString data, QString text)
{
    PreparedBarcode result;
    result.Data = std::move(data);
    result.Text = std::move(text);
    return result;
}

// The character at i, with its low surrogate when it starts a pair, so the argument is a whole character.
QString CharacterAt(const QString& text, qsizetype i)
{
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) return text.mid(i, 2);
    return QString(text[i]);
}

// The first character that is not allowed, as an InvalidCharacters failure.
std::optional<PreparedBarcode> OnlyFrom(const QString& text, const QString& allowed)
{
    // Digits by comparison: a search of the set for each character was most of a GTIN's check.
    const bool digits = &allowed == &Digits;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (digits ? text[i] < u'0' || text[i] > u'9' : !allowed.contains(text[i]))
            return Fail(P::InvalidCharacters, CharacterAt(text, i));
    return std::nullopt;
}

// Invariant upper-casing of ASCII letters only, so lengths never change.
QString AsciiUpper(const QString& text)
{
    QString result = text;
    for (auto& c : result)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
    return result;
}

QChar DigitChar(int32_t digit)
{
    return QChar(u'0' + digit);
}

int32_t LuhnCheckDigit(QStringView digits)
{
    int32_t sum = 0;
    bool doubled = true;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        int32_t d = digits[i].unicode() - u'0';
        if (doubled) {
            d *= 2;
            if (d > 9) d -= 9;
        }
        sum += d;
        doubled = !doubled;
    }
    return (10 - sum % 10) % 10;
}

QChar Code39Check(const QString& text)
{
    qsizetype sum = 0;
    for (QChar c : text) sum += Code39Set.indexOf(c);
    return Code39Set[sum % 43];
}

// The standard full-ASCII table of Code 39; the caller has refused codes of 128 and above.
QString Code39FullAsciiMap(const QString& text)
{
    QString mapped;
    mapped.reserve(text.size() * 2);
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        auto pair = [&](char16_t shift, char16_t letter) {
            mapped += QChar(shift);
            mapped += QChar(letter);
        };
        if (c == 0)
            pair(u'%', u'U');
        else if (c <= 26)
            pair(u'$', u'A' + c - 1);
        else if (c <= 31)
            pair(u'%', u'A' + c - 27);
        else if (c == u' ' || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
            mapped += ch;
        else if ((c >= 33 && c <= 44) || c == u'/')
            pair(u'/', c + 32);
        else if (c == u':')
            pair(u'/', u'Z');
        else if (c >= 59 && c <= 63)
            pair(u'%', u'F' + c - 59);
        else if (c == u'@')
            pair(u'%', u'V');
        else if (c >= 91 && c <= 95)
            pair(u'%', u'K' + c - 91);
        else if (c == u'`')
            pair(u'%', u'W');
        else if (c >= u'a' && c <= u'z')
            pair(u'+', c - u'a' + u'A');
        else
            pair(u'%', u'P' + c - 123);
    }
    return mapped;
}

int32_t Code32CheckDigit(QStringView eight)
{
    int32_t sum = 0;
    for (qsizetype i = 0; i < 8; ++i) {
        const int32_t d = eight[i].unicode() - u'0';
        if (i % 2 == 0) {
            sum += d;
        } else {
            const int32_t twice = d * 2;
            sum += twice / 10 + twice % 10;
        }
    }
    return sum % 10;
}

QString Code32ToCode39(const QString& nine)
{
    static const char alphabet[] = "0123456789BCDFGHJKLMNPQRSTUVWXYZ";
    uint64_t value = nine.toULongLong();
    QString result(6, QLatin1Char('0'));
    for (int i = 5; i >= 0; --i) {
        result[i] = QLatin1Char(alphabet[value % 32]);
        value /= 32;
    }
    return result;
}

QString StripAi(const QString& text, const QString& ai)
{
    QString result = text;
    result.remove(QLatin1Char(' '));
    const QString lead = QLatin1Char('(') + ai + QLatin1Char(')');
    if (result.startsWith(lead)) result.remove(0, lead.size());
    return result;
}

PreparedBarcode Gtin(const QString& digits, int32_t length, const CheckDigitOptions& options,
                     const QString& prefix = QString())
{
    if (auto bad = OnlyFrom(digits, Digits)) return *bad;
    QString number;
    if (digits.size() == length - 1) {
        number = digits + DigitChar(BarcodeData::Gs1CheckDigit(digits));
    } else if (digits.size() == length) {
        const QChar expected = DigitChar(BarcodeData::Gs1CheckDigit(QStringView(digits).left(length - 1)));
        if (digits.back() != expected && options.Mode == CheckDigitMode::Verify)
            return Fail(P::WrongCheckDigit, QString(expected));
        number = digits.back() == expected ? digits : digits.left(length - 1) + expected;
    } else {
        return Fail(P::InvalidLength, QStringLiteral("%1, %2").arg(length - 1).arg(length));
    }
    return Ok(number, prefix.isEmpty() ? number : prefix + number);
}

// The eleven digits of the UPC-A number that the number system and six digits of a UPC-E compress.
QString UpcABody(QStringView seven)
{
    // A B C D E F are the six digits after the number system.
    const QString s = seven.mid(1, 6).toString();
    const QString zeros4(4, QLatin1Char('0'));
    const QString zeros5(5, QLatin1Char('0'));
    QString body;
    switch (s[5].unicode()) {
    case u'0':
    case u'1':
    case u'2':
        body = s.left(2) + s[5] + zeros4 + s.mid(2, 3);
        break;
    case u'3':
        body = s.left(3) + zeros5 + s.mid(3, 2);
        break;
    case u'4':
        body = s.left(4) + zeros5 + s[4];
        break;
    default:
        body = s.left(5) + zeros4 + s[5];
        break;
    }
    return seven[0] + body;
}

PreparedBarcode UpcE(const QString& input, const CheckDigitOptions& options)
{
    if (auto bad = OnlyFrom(input, Digits)) return *bad;
    QString seven;
    if (input.size() == 6)
        seven = QLatin1Char('0') + input;
    else if (input.size() == 7 || input.size() == 8)
        seven = input.left(7);
    else
        return Fail(P::InvalidLength, QStringLiteral("6, 7, 8"));
    if (seven[0] != u'0' && seven[0] != u'1') return Fail(P::InvalidCharacters, QString(seven[0]));

    const QString upcA = UpcABody(seven);
    const QChar check = DigitChar(BarcodeData::Gs1CheckDigit(upcA));
    if (input.size() == 8 && input[7] != check && options.Mode == CheckDigitMode::Verify)
        return Fail(P::WrongCheckDigit, QString(check));
    const QString data = seven + check;
    return Ok(data, data);
}

PreparedBarcode Codabar(const QString& input)
{
    const QString upper = AsciiUpper(input);
    static const QString startStop = QStringLiteral("ABCD");
    QString start = QStringLiteral("A");
    QString stop = QStringLiteral("B");
    QString inner = upper;
    if (upper.size() > 1 && startStop.contains(upper.front()) && startStop.contains(upper.back())) {
        start = upper.front();
        stop = upper.back();
        inner = upper.mid(1, upper.size() - 2);
        if (inner.isEmpty()) return Fail(P::Empty, std::nullopt);
    }
    if (auto bad = OnlyFrom(inner, QStringLiteral("0123456789-$:/.+"))) return *bad;
    const QString data = start + inner + stop;
    return Ok(data, data);
}

PreparedBarcode Code32(const QString& input)
{
    const QString digits = input.startsWith(QLatin1Char('A')) ? input.mid(1) : input;
    if (auto bad = OnlyFrom(digits, Digits)) return *bad;
    if (digits.size() != 8 && digits.size() != 9) return Fail(P::InvalidLength, QStringLiteral("8, 9"));
    const QChar check = DigitChar(Code32CheckDigit(digits));
    if (digits.size() == 9 && digits[8] != check) return Fail(P::WrongCheckDigit, QString(check));
    const QString nine = digits.left(8) + check;
    return Ok(Code32ToCode39(nine), QLatin1Char('A') + nine);
}

bool IsGs1Character(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'!' || u == u'"' || (u >= 37 && u <= 63) || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

PreparedBarcode Gs1String(const QString& input, const CheckDigitOptions& options)
{
    QString text = input;
    text.remove(QLatin1Char(' '));

    // Contiguous "(AI)value" matches from the start: an AI of 2-4 ASCII digits, a value without parentheses.
    std::vector<Gs1Element> matches;
    qsizetype pos = 0;
    while (pos < text.size() && text[pos] == u'(') {
        qsizetype close = pos + 1;
        while (close < text.size() && IsAsciiDigit(text[close])) ++close;
        const qsizetype aiLength = close - pos - 1;
        if (aiLength < 2 || aiLength > 4 || close >= text.size() || text[close] != u')') break;
        qsizetype end = close + 1;
        while (end < text.size() && text[end] != u'(' && text[end] != u')') ++end;
        if (end == close + 1) break;
        matches.push_back({text.mid(pos + 1, aiLength), text.mid(close + 1, end - close - 1)});
        pos = end;
    }

    std::vector<Gs1Element> elements;
    elements.reserve(matches.size());
    qsizetype dataLength = 0;
    for (auto& element : matches) {
        // Built only on failure: most data is valid and this runs once per printed label.
        const auto label = [&element] { return QLatin1Char('(') + element.Ai + QLatin1Char(')'); };
        for (QChar c : element.Value)
            if (!IsGs1Character(c)) return Fail(P::InvalidCharacters, label());
        if (const auto length = BarcodeData::Gs1FixedLength(element.Ai)) {
            if (element.Ai == u"00" || element.Ai == u"01" || element.Ai == u"02") {
                const auto gtin = Gtin(element.Value, *length, options);
                if (!gtin.IsValid())
                    return Fail(gtin.Problem, label() + QLatin1Char(' ') + gtin.Argument.value_or(QString()));
                element.Value = gtin.Data;
            } else if (element.Value.size() != *length) {
                return Fail(P::InvalidLength, label() + QLatin1Char(' ') + QString::number(*length));
            }
        }
        dataLength += element.Ai.size() + element.Value.size() + 2;
        elements.push_back(std::move(element));
    }
    if (elements.empty() || pos != text.size()) return Fail(P::InvalidGs1, std::nullopt);

    QString data;
    data.reserve(dataLength);
    for (const auto& e : elements) {
        data += QLatin1Char('(');
        data += e.Ai;
        data += QLatin1Char(')');
        data += e.Value;
    }
    PreparedBarcode result = Ok(data, data);
    result.Gs1 = std::move(elements);
    return result;
}

PreparedBarcode OnlyDigitsWithLengths(const QString& digits, std::initializer_list<qsizetype> lengths,
                                      const QString& accepted)
{
    if (auto bad = OnlyFrom(digits, Digits)) return *bad;
    for (auto length : lengths)
        if (digits.size() == length) return Ok(digits, digits);
    return Fail(P::InvalidLength, accepted);
}

PreparedBarcode AsGiven(const QString& input, const QString& allowed)
{
    if (auto bad = OnlyFrom(input, allowed)) return *bad;
    return Ok(input, input);
}

}  // namespace

QString BarcodeData::UpcEExpanded(const QString& prepared)
{
    if (prepared.size() < 7 || !std::all_of(prepared.begin(), prepared.end(), IsAsciiDigit)) return QString();
    const QString upcA = UpcABody(prepared);
    return upcA + DigitChar(Gs1CheckDigit(upcA));
}

bool Gs1Element::IsFixedLength() const
{
    return BarcodeData::Gs1FixedLength(Ai).has_value();
}

PreparedBarcode BarcodeData::Prepare(Core::Symbology symbology, const QString& data,
                                     const std::optional<CheckDigitOptions>& options)
{
    const CheckDigitOptions opts = options.value_or(CheckDigitOptions{});
    if (data.isEmpty()) return Fail(P::Empty, std::nullopt);

    switch (symbology) {
    case Symbology::Anker:
    case Symbology::Industrial2Of5:
        return AsGiven(data, Digits);
    case Symbology::Codabar:
        return Codabar(data);
    case Symbology::Code11:
        return AsGiven(data, QStringLiteral("0123456789-"));
    case Symbology::Code39: {
        if (auto bad = OnlyFrom(data, Code39Set)) return *bad;
        return Ok(opts.Include ? data + Code39Check(data) : data, data);
    }
    case Symbology::Code39FullAscii: {
        for (qsizetype i = 0; i < data.size(); ++i)
            if (data[i].unicode() >= 128) return Fail(P::InvalidCharacters, CharacterAt(data, i));
        const QString mapped = Code39FullAsciiMap(data);
        return Ok(opts.Include ? mapped + Code39Check(mapped) : mapped, data);
    }
    case Symbology::Code32:
        return Code32(data);
    case Symbology::Code93:
        return AsGiven(data, Code39Set);
    case Symbology::Code128: {
        // Every Latin-1 character is data (the upper half through FNC4); nothing beyond it has a code.
        for (qsizetype i = 0; i < data.size(); ++i)
            if (data[i].unicode() > 0xFF) return Fail(P::InvalidCharacters, CharacterAt(data, i));
        return Ok(data, data);
    }
    case Symbology::QrCode:
    case Symbology::MicroQr:
    case Symbology::DataMatrix:
    case Symbology::Pdf417:
    case Symbology::MicroPdf417:
    case Symbology::Aztec:
    case Symbology::MaxiCode:
        return Ok(data, data);
    case Symbology::Gs1_128:
    case Symbology::Gs1DataBarExpanded:
    case Symbology::Gs1DataBarExpandedStacked:
    case Symbology::Gs1QrCode:
    case Symbology::Gs1DataMatrix:
        return Gs1String(data, opts);
    case Symbology::Sscc:
        return Gtin(StripAi(data, QStringLiteral("00")), 18, opts, QStringLiteral("(00)"));
    case Symbology::Ean8:
        return Gtin(data, 8, opts);
    case Symbology::Ean13:
        return Gtin(data, 13, opts);
    case Symbology::UpcA:
        return Gtin(data, 12, opts);
    case Symbology::Ean14:
        return Gtin(StripAi(data, QStringLiteral("01")), 14, opts, QStringLiteral("(01)"));
    case Symbology::Itf14:
        return Gtin(data, 14, opts);
    case Symbology::Itf16:
        return Gtin(data, 16, opts);
    case Symbology::UpcE:
        return UpcE(data, opts);
    case Symbology::Interleaved2Of5: {
        if (auto bad = OnlyFrom(data, Digits)) return *bad;
        QString digits = opts.Include ? data + DigitChar(Gs1CheckDigit(data)) : data;
        if (digits.size() % 2 != 0) digits.prepend(QLatin1Char('0'));
        return Ok(digits, digits);
    }
    case Symbology::Msi: {
        if (auto bad = OnlyFrom(data, Digits)) return *bad;
        return Ok(opts.Include ? data + DigitChar(LuhnCheckDigit(data)) : data, data);
    }
    case Symbology::Plessey:
        return AsGiven(AsciiUpper(data), QStringLiteral("0123456789ABCDEF"));
    case Symbology::Postnet:
        return OnlyDigitsWithLengths(QString(data).remove(QLatin1Char('-')), {5, 9, 11}, QStringLiteral("5, 9, 11"));
    case Symbology::UspsIntelligentMail:
        return OnlyDigitsWithLengths(data, {20, 25, 29, 31}, QStringLiteral("20, 25, 29, 31"));
    case Symbology::Gs1DataBarOmnidirectional:
    case Symbology::Gs1DataBarTruncated:
    case Symbology::Gs1DataBarStacked:
    case Symbology::Gs1DataBarStackedOmnidirectional:
    case Symbology::Gs1DataBarLimited: {
        auto result = Gtin(StripAi(data, QStringLiteral("01")), 14, opts, QStringLiteral("(01)"));
        if (result.IsValid() && symbology == Symbology::Gs1DataBarLimited && result.Data[0] != u'0'
            && result.Data[0] != u'1')
            return Fail(P::InvalidCharacters, QString(result.Data[0]));
        return result;
    }
    }
    // Only a value outside the enumeration gets here.
    return Fail(P::InvalidCharacters, std::nullopt);
}

PreparedBarcode BarcodeData::Prepare(const BarcodeObject& barcode, const QString& data)
{
    PreparedBarcode prepared = Prepare(barcode.Symbology, data, barcode.CheckDigit);
    const auto* details = DetailsAs<Code128Details>(barcode.Details);
    if (!prepared.IsValid() || barcode.Symbology != Symbology::Code128 || !details) return prepared;
    const Code128Subset subset = details->Subset;
    if (subset != Code128Subset::A && subset != Code128Subset::B) return prepared;
    for (qsizetype i = 0; i < data.size(); ++i) {
        // The upper half of Latin-1 goes through FNC4 as its lower-half partner.
        const char16_t u = data[i].unicode() & 0x7F;
        const bool coded = subset == Code128Subset::A ? u <= 95 : u >= 32;
        if (coded) continue;
        // A control character has no face of its own: it is named by its code point.
        const char16_t c = data[i].unicode();
        return Fail(P::InvalidCharacters,
                    c < 0x20 || (c >= 0x7F && c < 0xA0)
                        ? QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper()
                        : CharacterAt(data, i));
    }
    return prepared;
}

QString BarcodeData::ProblemKey(BarcodeDataProblem problem)
{
    switch (problem) {
    case P::None:
        return QString();
    case P::Empty:
        return QStringLiteral("BarcodeProblemEmpty");
    case P::InvalidCharacters:
        return QStringLiteral("BarcodeProblemCharacters");
    case P::InvalidLength:
        return QStringLiteral("BarcodeProblemLength");
    case P::WrongCheckDigit:
        return QStringLiteral("BarcodeProblemCheckDigit");
    case P::InvalidGs1:
        return QStringLiteral("BarcodeProblemGs1");
    }
    return QString();
}

int32_t BarcodeData::Pdf417SecurityLevel(const QString& data)
{
    const auto n = data.size();
    if (n <= 40) return 2;
    if (n <= 160) return 3;
    if (n <= 320) return 4;
    return 5;
}

std::optional<int32_t> BarcodeData::Gs1FixedLength(QStringView ai)
{
    if (ai.size() < 2 || !IsAsciiDigit(ai[0]) || !IsAsciiDigit(ai[1])) return std::nullopt;
    const int32_t lead = (ai[0].unicode() - u'0') * 10 + (ai[1].unicode() - u'0');
    if (lead == 0) return 18;
    if (lead >= 1 && lead <= 3) return 14;
    if (lead == 4) return 16;
    if (lead >= 11 && lead <= 19) return 6;
    if (lead == 20) return 2;
    if (lead >= 31 && lead <= 36) return 6;
    if (lead == 41) return 13;
    return std::nullopt;
}

QString BarcodeData::Gs1Encoded(const std::vector<Gs1Element>& elements, const QString& prefix,
                                const QString& separator)
{
    QString result = prefix;
    for (size_t i = 0; i < elements.size(); ++i) {
        result += elements[i].Ai;
        result += elements[i].Value;
        if (i + 1 < elements.size() && !elements[i].IsFixedLength()) result += separator;
    }
    return result;
}

std::optional<QString> BarcodeData::CorrectedCheckDigit(const BarcodeObject& barcode, const QString& value)
{
    const CheckDigitOptions options = barcode.CheckDigit.value_or(CheckDigitOptions{});
    if (options.Mode == CheckDigitMode::Verify) return std::nullopt;  // refused by the compile instead
    CheckDigitOptions strict = options;
    strict.Mode = CheckDigitMode::Verify;
    const PreparedBarcode verified = Prepare(barcode.Symbology, value, strict);
    if (verified.Problem != BarcodeDataProblem::WrongCheckDigit || !verified.Argument) return std::nullopt;
    if (!Prepare(barcode, value).IsValid()) return std::nullopt;
    // A GS1 element's problem names it: "(01) 3".
    const QString printed = verified.Argument->section(u' ', -1);
    const QString element = verified.Argument->contains(u' ') ? verified.Argument->section(u' ', 0, 0) : QString();
    QString typed = QString(value).remove(u' ');
    if (!element.isEmpty()) {
        const qsizetype at = typed.indexOf(element);
        if (at < 0) return std::nullopt;
        typed = typed.mid(at + element.size());
        if (const qsizetype next = typed.indexOf(u'('); next >= 0) typed.truncate(next);
    }
    if (typed.isEmpty()) return std::nullopt;
    return (element.isEmpty() ? QString() : element + u' ') + typed.back() + QStringLiteral(" → ") + printed;
}

int32_t BarcodeData::Gs1CheckDigit(QStringView digits)
{
    int32_t sum = 0;
    int32_t weight = 3;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += (digits[i].unicode() - u'0') * weight;
        weight = 4 - weight;
    }
    return (10 - sum % 10) % 10;
}

}  // namespace TarelBarcode::Core
