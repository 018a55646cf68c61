#include "core/barcodes/BarcodeEncoder.h"
#include "core/barcodes/BarcodeEncoderParts.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>

// The table-driven linear symbologies. Elements are built in one pass into a reserved string:
// a general-purpose writer that renders to a matrix first cost most of the encoding time.
namespace TarelBarcode::Core::EncoderParts {

namespace {

// Five elements per character, 1 = wide; start and stop "00110".
constexpr std::string_view Code11Alphabet = "0123456789-";
constexpr std::array<const char*, 11> Code11Patterns{"00001", "10001", "01001", "11000", "00101", "10100",
                                                     "01100", "00011", "10010", "10000", "00100"};
constexpr const char* Code11StartStop = "00110";

// Nine elements per character, most significant bit first, 1 = wide.
constexpr std::string_view Code39Alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
constexpr std::array<uint16_t, 44> Code39Patterns{
    0x034, 0x121, 0x061, 0x160, 0x031, 0x130, 0x070, 0x025, 0x124, 0x064, 0x109, 0x049, 0x148, 0x019, 0x118,
    0x058, 0x00D, 0x10C, 0x04C, 0x01C, 0x103, 0x043, 0x142, 0x013, 0x112, 0x052, 0x007, 0x106, 0x046, 0x016,
    0x181, 0x0C1, 0x1C0, 0x091, 0x190, 0x0D0, 0x085, 0x184, 0x0C4, 0x0A8, 0x0A2, 0x08A, 0x02A, 0x094};

// Nine modules per character, most significant bit first, 1 = dark; a-d are the shift characters.
constexpr std::string_view Code93Alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%abcd*";
constexpr std::array<uint16_t, 48> Code93Patterns{
    0x114, 0x148, 0x144, 0x142, 0x128, 0x124, 0x122, 0x150, 0x112, 0x10A, 0x1A8, 0x1A4, 0x1A2, 0x194, 0x192, 0x18A,
    0x168, 0x164, 0x162, 0x134, 0x11A, 0x158, 0x14C, 0x146, 0x12C, 0x116, 0x1B4, 0x1B2, 0x1AC, 0x1A6, 0x196, 0x19A,
    0x16C, 0x166, 0x136, 0x13A, 0x12E, 0x1D4, 0x1D2, 0x1CA, 0x16E, 0x176, 0x1AE, 0x126, 0x1DA, 0x1D6, 0x132, 0x15E};

// Seven elements per character, most significant bit first, 1 = wide.
constexpr std::string_view CodabarAlphabet = "0123456789-$:/.+ABCD";
constexpr std::array<uint8_t, 20> CodabarPatterns{0x03, 0x06, 0x09, 0x60, 0x12, 0x42, 0x21, 0x24, 0x30, 0x48,
                                                  0x0C, 0x18, 0x45, 0x51, 0x54, 0x15, 0x1A, 0x29, 0x0B, 0x0E};

// Five elements per digit, 1 = wide; shared by Interleaved 2 of 5 and Industrial 2 of 5.
constexpr std::array<const char*, 10> TwoOfFivePatterns{"00110", "10001", "01001", "11000", "00101",
                                                        "10100", "01100", "00011", "10010", "01010"};

// EAN/UPC digit widths in the odd (L) set, space first; the even (G) set is the reverse and
// the right-hand (R) set is the same widths starting with a bar.
constexpr std::array<const char*, 10> EanWidths{"3211", "2221", "2122", "1411", "1132",
                                                "1231", "1114", "1312", "1213", "3112"};
// Which of the six left digits of EAN-13 take the G set, by the first digit (bit 5 = second digit).
constexpr std::array<uint8_t, 10> Ean13Parity{0x00, 0x0B, 0x0D, 0x0E, 0x13, 0x19, 0x1C, 0x15, 0x16, 0x1A};
// Which of the six UPC-E digits take the G set, by the check digit, for number system 0.
constexpr std::array<uint8_t, 10> UpcEParity{0x38, 0x34, 0x32, 0x31, 0x2C, 0x26, 0x23, 0x2A, 0x29, 0x25};

int Digit(QChar c)
{
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) throw std::invalid_argument("digit expected");
    return c.unicode() - '0';
}

int IndexIn(std::string_view alphabet, QChar c)
{
    if (c.unicode() > 127) return -1;
    const auto i = alphabet.find(static_cast<char>(c.unicode()));
    return i == std::string_view::npos ? -1 : static_cast<int>(i);
}

void AppendBits(std::string& out, uint32_t pattern, int count)
{
    for (int b = count - 1; b >= 0; --b) out += ((pattern >> b) & 1u) != 0 ? '1' : '0';
}

// Dark and light module bits turned into run widths, appended as digits.
void AppendModuleRuns(std::string& out, uint32_t modules, int count)
{
    int run = 1;
    for (int b = count - 2; b >= -1; --b) {
        const bool same = b >= 0 && (((modules >> b) & 1u) == ((modules >> (b + 1)) & 1u));
        if (same) {
            ++run;
        } else {
            out += static_cast<char>('0' + run);
            run = 1;
        }
    }
}

void AppendEanDigit(std::string& out, int digit, bool reversed)
{
    const char* w = EanWidths[static_cast<size_t>(digit)];
    if (reversed)
        for (int i = 3; i >= 0; --i) out += w[i];
    else
        out.append(w, 4);
}

}  // namespace

int64_t WeightedFromRight(const std::vector<int32_t>& values, int32_t maxWeight)
{
    int64_t sum = 0;
    int32_t weight = 1;
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        sum += static_cast<int64_t>(weight) * *it;
        weight = weight == maxWeight ? 1 : weight + 1;
    }
    return sum;
}

std::string Code11Elements(QStringView data)
{
    std::vector<int32_t> values;
    values.reserve(static_cast<size_t>(data.size()) + 2);
    for (QChar c : data) {
        const int v = IndexIn(Code11Alphabet, c);
        if (v < 0) throw std::invalid_argument("Code 11 character");
        values.push_back(v);
    }
    const bool twoChecks = values.size() >= 10;
    values.push_back(BarcodeEncoder::Code11CheckValue(values, 10));
    if (twoChecks) values.push_back(BarcodeEncoder::Code11CheckValue(values, 9));

    std::string elements = Code11StartStop;
    elements.reserve((values.size() + 2) * 6);
    for (int32_t v : values) {
        elements += '0';
        elements += Code11Patterns[static_cast<size_t>(v)];
    }
    elements += '0';
    elements += Code11StartStop;
    return elements;
}

std::string Code39Elements(QStringView data)
{
    std::string elements;
    elements.reserve(static_cast<size_t>(data.size() + 2) * 10);
    AppendBits(elements, Code39Patterns[43], 9);
    for (QChar c : data) {
        const int v = IndexIn(Code39Alphabet, c);
        if (v < 0 || v == 43) throw std::invalid_argument("Code 39 character");
        elements += '0';
        AppendBits(elements, Code39Patterns[static_cast<size_t>(v)], 9);
    }
    elements += '0';
    AppendBits(elements, Code39Patterns[43], 9);
    return elements;
}

std::string Code93Widths(QStringView data)
{
    std::vector<int32_t> values;
    values.reserve(static_cast<size_t>(data.size()) + 2);
    for (QChar c : data) {
        const int v = IndexIn(Code93Alphabet, c);
        if (v < 0 || v == 47) throw std::invalid_argument("Code 93 character");
        values.push_back(v);
    }
    // Two check characters, C over weights 1-20 and K over 1-15, each counted from the right.
    for (int32_t maxWeight : {20, 15})
        values.push_back(static_cast<int32_t>(WeightedFromRight(values, maxWeight) % 47));
    std::string widths;
    widths.reserve((values.size() + 2) * 6 + 1);
    AppendModuleRuns(widths, Code93Patterns[47], 9);
    for (int32_t v : values) AppendModuleRuns(widths, Code93Patterns[static_cast<size_t>(v)], 9);
    AppendModuleRuns(widths, Code93Patterns[47], 9);
    widths += '1';  // the termination bar
    return widths;
}

std::string CodabarElements(QStringView data)
{
    std::string elements;
    elements.reserve(static_cast<size_t>(data.size()) * 8);
    for (qsizetype i = 0; i < data.size(); ++i) {
        const int v = IndexIn(CodabarAlphabet, data[i]);
        if (v < 0) throw std::invalid_argument("Codabar character");
        if (i > 0) elements += '0';
        AppendBits(elements, CodabarPatterns[static_cast<size_t>(v)], 7);
    }
    return elements;
}

std::string InterleavedElements(QStringView digits)
{
    if (digits.size() % 2 != 0) throw std::invalid_argument("Interleaved 2 of 5 needs pairs of digits");
    std::string elements = "0000";
    elements.reserve(static_cast<size_t>(digits.size()) * 5 + 7);
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const char* bars = TwoOfFivePatterns[static_cast<size_t>(Digit(digits[i]))];
        const char* spaces = TwoOfFivePatterns[static_cast<size_t>(Digit(digits[i + 1]))];
        for (int k = 0; k < 5; ++k) {
            elements += bars[k];
            elements += spaces[k];
        }
    }
    elements += "100";
    return elements;
}

std::string Industrial2Of5Elements(QStringView digits)
{
    // Bars only, each followed by a narrow space except the last.
    std::string bars = "110";
    bars.reserve(static_cast<size_t>(digits.size()) * 5 + 6);
    for (QChar c : digits) bars += TwoOfFivePatterns[static_cast<size_t>(Digit(c))];
    bars += "101";
    std::string elements;
    elements.reserve(bars.size() * 2);
    for (size_t i = 0; i < bars.size(); ++i) {
        if (i > 0) elements += '0';
        elements += bars[i];
    }
    return elements;
}

std::string MsiElements(QStringView digits)
{
    // Four bits per digit, most significant first: 1 a wide bar and narrow space, 0 the opposite.
    std::string elements = "10";
    elements.reserve(static_cast<size_t>(digits.size()) * 8 + 5);
    for (QChar c : digits) {
        const int d = Digit(c);
        for (int b = 3; b >= 0; --b) elements += ((d >> b) & 1) != 0 ? "10" : "01";
    }
    elements += "010";
    return elements;
}

std::string EanUpcWidths(QStringView digits, Symbology symbology)
{
    std::string widths = "111";
    widths.reserve(70);
    auto digit = [&](qsizetype i) { return Digit(digits[i]); };
    switch (symbology) {
    case Symbology::Ean8:
        if (digits.size() != 8) throw std::invalid_argument("EAN-8 length");
        for (qsizetype i = 0; i < 4; ++i) AppendEanDigit(widths, digit(i), false);
        widths += "11111";
        for (qsizetype i = 4; i < 8; ++i) AppendEanDigit(widths, digit(i), false);
        break;
    case Symbology::Ean13:
    case Symbology::UpcA: {
        const qsizetype offset = symbology == Symbology::UpcA ? 0 : 1;
        if (digits.size() != 12 + offset) throw std::invalid_argument("EAN-13 or UPC-A length");
        const uint8_t parity = offset == 0 ? 0 : Ean13Parity[static_cast<size_t>(digit(0))];
        for (int i = 0; i < 6; ++i) AppendEanDigit(widths, digit(offset + i), ((parity >> (5 - i)) & 1) != 0);
        widths += "11111";
        for (int i = 6; i < 12; ++i) AppendEanDigit(widths, digit(offset + i), false);
        break;
    }
    case Symbology::UpcE: {
        if (digits.size() != 8) throw std::invalid_argument("UPC-E length");
        const int system = digit(0);
        if (system > 1) throw std::invalid_argument("UPC-E number system");
        uint8_t parity = UpcEParity[static_cast<size_t>(digit(7))];
        if (system == 1) parity ^= 0x3F;
        for (int i = 0; i < 6; ++i) AppendEanDigit(widths, digit(1 + i), ((parity >> (5 - i)) & 1) != 0);
        widths += "111111";
        return widths;
    }
    default:
        throw std::logic_error("not an EAN or UPC symbology");
    }
    widths += "111";
    return widths;
}

namespace {

// The search behind Code 128's fewest symbol characters, over the position in the data and the
// code set in force, with code changes and single-character shifts between A and B.
enum Code128Set { A = 0, B = 1, C = 2 };
constexpr int Unreachable = std::numeric_limits<int>::max() / 2;

// Each character classified once: its FNC number (0 if none), which sets take it, and whether it
// is an upper-half Latin-1 character that goes out as FNC4 and its lower-half partner.
// Both left uninitialised on the stack: the search writes every entry it reads.
struct Code128Kind {
    uint8_t Fnc;
    bool InA, InB, Digit, Extended;
};

struct Code128Step {
    int Cost;
    int8_t Next;  // the set in force after this step
    int8_t Width;  // data characters consumed
    bool Shift;
};

// The plan's tables live on the stack for data of up to this many characters: a record's value
// is measured once a label, and three allocations a call were most of its cost.
constexpr size_t Code128Inline = 80;

class Code128Plan {
public:
    Code128Plan(QStringView data, bool gs1) : data_(data), n_(static_cast<size_t>(data.size()))
    {
        kinds_ = kindsInline_.data();
        best_ = bestInline_.data();
        if (n_ > Code128Inline) {
            kindsHeap_.resize(n_ + 1);
            bestHeap_.resize(n_ + 1);
            kinds_ = kindsHeap_.data();
            best_ = bestHeap_.data();
        }
        Classify(gs1);
    }

    Code128Plan(const Code128Plan&) = delete;
    Code128Plan& operator=(const Code128Plan&) = delete;

    // Whether data of these kinds is of this data's kinds: then it takes as many symbol characters,
    // whatever its characters are.
    bool SameKinds(const Code128Kind* kinds, size_t size, bool noBToC) const
    {
        return size == n_ && noBToC == noBToC_ && std::memcmp(kinds, kinds_, n_ * sizeof(Code128Kind)) == 0;
    }
    const Code128Kind* Kinds() const { return kinds_; }
    size_t Size() const { return n_; }
    bool NoBToC() const { return noBToC_; }

    // Symbol characters from the start character to the last data character.
    size_t Count() const { return 1 + static_cast<size_t>(best_[0][static_cast<size_t>(start_)].Cost); }

    std::vector<int32_t> Values() const
    {
        std::vector<int32_t> values;
        values.reserve(Count());
        values.push_back(103 + start_);
        int set = start_;
        for (size_t i = 0; i < n_;) {
            const Code128Step& step = best_[i][static_cast<size_t>(set)];
            if (step.Shift) {
                values.push_back(98);
                values.push_back(ValueIn(set == A ? B : A, i));
                i += 1;
                continue;
            }
            if (step.Next != set) {
                values.push_back(step.Next == A ? 101 : step.Next == B ? 100 : 99);
                set = step.Next;
            }
            if (set == C && step.Width == 2)
                values.push_back((data_[static_cast<qsizetype>(i)].unicode() - '0') * 10
                                 + (data_[static_cast<qsizetype>(i) + 1].unicode() - '0'));
            else {
                if (kinds_[i].Extended) values.push_back(set == A ? 101 : 100);
                values.push_back(ValueIn(set, i));
            }
            i += static_cast<size_t>(step.Width);
        }
        return values;
    }

private:
    void Classify(bool gs1)
    {
        for (size_t i = 0; i < n_; ++i) {
            const char16_t u = data_[static_cast<qsizetype>(i)].unicode();
            Code128Kind& k = kinds_[i];
            k = Code128Kind{};
            k.Fnc = gs1 && u >= 0xF1 && u <= 0xF4 ? static_cast<uint8_t>(u - 0xF0) : 0;
            k.Extended = k.Fnc == 0 && u >= 128 && u <= 255;
            const char16_t low = k.Extended ? static_cast<char16_t>(u - 128) : u;
            k.InA = k.Fnc != 0 || low < 96;
            k.InB = k.Fnc != 0 || (low >= 32 && low < 128);
            k.Digit = u >= '0' && u <= '9';
            if (!k.InA && !k.InB) throw std::invalid_argument("Code 128 character");
        }
        kinds_[n_] = Code128Kind{};
        // Printer languages that write such a value through its symbol characters are read
        // differently by different readers where code B changes to C: that change goes through A.
        noBToC_ = std::any_of(data_.begin(), data_.end(), [](QChar c) { return c == u'>' || c == u'^' || c == u'~'; });
    }

public:
    // The search, after the data is classified: the count and values are known after it.
    void Search()
    {
        const bool noBToC = noBToC_;
        // best_[i][s]: the fewest characters to encode data[i..] when set s is in force at i.
        for (auto& s : best_[n_]) s = Code128Step{0, -1, 1, false};
        for (size_t i = n_; i-- > 0;) {
            // What finishing costs when the character (or digit pair) at i is taken in each set.
            std::array<int, 3> via{Unreachable, Unreachable, Unreachable};
            std::array<int8_t, 3> width{1, 1, 1};
            const Code128Kind& k = kinds_[i];
            const int symbols = k.Extended ? 2 : 1;
            if (k.InA) via[A] = symbols + best_[i + 1][A].Cost;
            if (k.InB) via[B] = symbols + best_[i + 1][B].Cost;
            if (k.Fnc == 1) {
                via[C] = 1 + best_[i + 1][C].Cost;
            } else if (k.Digit && kinds_[i + 1].Digit) {
                via[C] = 1 + best_[i + 2][C].Cost;
                width[C] = 2;
            }
            for (int s = A; s <= C; ++s) {
                // Stay in the set in force, or change set first.
                Code128Step step{Unreachable, -1, 1, false};
                for (int t = A; t <= C; ++t) {
                    if (noBToC && s == B && t == C) continue;
                    const int cost = via[static_cast<size_t>(t)] + (t == s ? 0 : 1);
                    if (cost < step.Cost)
                        step = Code128Step{cost, static_cast<int8_t>(t), width[static_cast<size_t>(t)], false};
                }
                // A single shifted character between A and B (a shift cannot carry FNC4 and its partner).
                if (!k.Extended) {
                    if (s == A && k.InB && !k.InA && 2 + best_[i + 1][A].Cost < step.Cost)
                        step = Code128Step{2 + best_[i + 1][A].Cost, A, 1, true};
                    if (s == B && k.InA && !k.InB && 2 + best_[i + 1][B].Cost < step.Cost)
                        step = Code128Step{2 + best_[i + 1][B].Cost, B, 1, true};
                }
                best_[i][static_cast<size_t>(s)] = step;
            }
        }
        start_ = A;
        for (int s = B; s <= C; ++s)
            if (best_[0][static_cast<size_t>(s)].Cost < best_[0][static_cast<size_t>(start_)].Cost) start_ = s;
    }

private:
    int32_t ValueIn(int set, size_t i) const
    {
        const int f = kinds_[i].Fnc;
        if (f == 1) return 102;
        if (f == 2) return 97;
        if (f == 3) return 96;
        if (f == 4) return set == A ? 101 : 100;
        char16_t u = data_[static_cast<qsizetype>(i)].unicode();
        if (kinds_[i].Extended) u -= 128;
        if (set == A) return u < 32 ? u + 64 : u - 32;
        return u - 32;
    }

    QStringView data_;
    size_t n_;
    bool noBToC_ = false;
    int start_ = A;
    std::array<Code128Kind, Code128Inline + 1> kindsInline_;
    std::array<std::array<Code128Step, 3>, Code128Inline + 1> bestInline_;
    std::vector<Code128Kind> kindsHeap_;
    std::vector<std::array<Code128Step, 3>> bestHeap_;
    Code128Kind* kinds_;
    std::array<Code128Step, 3>* best_;
};

}  // namespace

std::vector<int32_t> Code128AutoValues(QStringView data, bool gs1)
{
    Code128Plan plan(data, gs1);
    plan.Search();
    return plan.Values();
}

size_t Code128AutoCount(QStringView data, bool gs1)
{
    // A job's values mostly differ in their digits alone: the count follows from the characters'
    // kinds, so the last value's count serves a value of the same kinds. One a thread, as the
    // records' passes run side by side.
    struct Last {
        std::array<Code128Kind, Code128Inline> Kinds;
        size_t Size = std::numeric_limits<size_t>::max();  // none yet
        bool NoBToC = false;
        size_t Count = 0;
    };
    thread_local Last last;
    Code128Plan plan(data, gs1);
    if (plan.SameKinds(last.Kinds.data(), last.Size, last.NoBToC)) return last.Count;
    plan.Search();
    if (plan.Size() <= Code128Inline) {
        std::memcpy(last.Kinds.data(), plan.Kinds(), plan.Size() * sizeof(Code128Kind));
        last.Size = plan.Size();
        last.NoBToC = plan.NoBToC();
        last.Count = plan.Count();
    }
    return plan.Count();
}

}  // namespace TarelBarcode::Core::EncoderParts
