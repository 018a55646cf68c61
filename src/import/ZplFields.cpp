#include "import/ZplBuilder.h"

#include "core/barcodes/BarcodeLayout.h"
#include "core/model/LabelLayout.h"
#include "core/model/Units.h"
#include "import/ImportBounds.h"
#include "import/ImportNumbers.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

namespace TarelBarcode::Core {

namespace {

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

// Windows-1252 where it differs from Latin-1; 0 where it leaves the byte undefined.
constexpr char16_t Windows1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                          0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Code page 850, the printer's own for the upper half unless ^CI says otherwise.
constexpr char16_t CodePage850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// The twelve code points each national set of ^CI0 to ^CI12 prints as its own characters.
constexpr char16_t NationalPoints[12] = {0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D, 0x5E, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};
// clang-format off
constexpr char16_t NationalCharacters[13][12] = {
    {u'#',    u'$',    u'@',    u'[',    u'\\',   u']',    u'^',    u'`',    u'{',    u'|',    u'}',    u'~'},     // USA 1
    {u'#',    u'$',    u'@',    u'[',    u'\\',   u']',    u'^',    u'`',    u'{',    u'|',    u'}',    u'~'},     // USA 2
    {0x00A3,  u'$',    u'@',    u'[',    u'\\',   u']',    u'^',    u'`',    u'{',    u'|',    u'}',    u'~'},     // UK
    {0x00A3,  u'$',    0x00BE,  0x0133,  0x00BD,  u'|',    u'^',    u'`',    0x00A8,  0x0192,  0x00BC,  0x00B4},   // Holland
    {u'#',    u'$',    u'@',    0x00C6,  0x00D8,  0x00C5,  u'^',    u'`',    0x00E6,  0x00F8,  0x00E5,  u'~'},     // Denmark/Norway
    {u'#',    0x00A4,  0x00C9,  0x00C4,  0x00D6,  0x00C5,  0x00DC,  0x00E9,  0x00E4,  0x00F6,  0x00E5,  0x00FC},   // Sweden/Finland
    {u'#',    u'$',    0x00A7,  0x00C4,  0x00D6,  0x00DC,  u'^',    u'`',    0x00E4,  0x00F6,  0x00FC,  0x00DF},   // Germany
    {0x00A3,  u'$',    0x00E0,  0x00B0,  0x00E7,  0x00A7,  u'^',    u'`',    0x00E9,  0x00F9,  0x00E8,  0x00A8},   // France 1
    {u'#',    u'$',    0x00E0,  0x00E2,  0x00E7,  0x00EA,  0x00EE,  0x00F4,  0x00E9,  0x00F9,  0x00E8,  0x00FB},   // France 2
    {0x00A3,  u'$',    0x00A7,  0x00B0,  0x00E7,  0x00E9,  u'^',    0x00F9,  0x00E0,  0x00F2,  0x00E8,  0x00EC},   // Italy
    {0x20A7,  u'$',    u'@',    0x00A1,  0x00D1,  0x00BF,  u'^',    u'`',    0x00A8,  0x00F1,  0x00E7,  u'~'},     // Spain
    {u'#',    u'$',    u'@',    u'[',    u'\\',   u']',    u'^',    u'`',    u'{',    u'|',    u'}',    u'~'},     // miscellaneous
    {u'#',    u'$',    u'@',    u'[',    0x00A5,  u']',    u'^',    u'`',    u'{',    u'|',    u'}',    u'~'},     // Japan
};
// clang-format on

}  // namespace

QString ZplImporter::Builder::National(QString text, int32_t set)
{
    if (set <= 0 || set > 12) return text;
    for (QChar& c : text)
        for (size_t i = 0; i < std::size(NationalPoints); ++i)
            if (c.unicode() == NationalPoints[i]) {
                c = QChar(NationalCharacters[set][i]);
                break;
            }
    return text;
}

int32_t ZplImporter::Builder::Um(int64_t dots) const
{
    return UnitConverter::FromDots(ImportNumbers::Checked32(dots), Dpi);
}

void ZplImporter::Builder::EndField()
{
    Field field = std::move(Current);
    Current = Field();
    field.Reverse = field.Reverse || ReverseAll;
    if (Recall) return;
    if (field.Command || field.Data || field.Number || field.Serial) FormatHasFields = true;
    if (FirstFormatDone) return;
    if (!field.HasOrigin && !field.Command && !field.Data) return;
    if (field.Rfid || (field.RfidMotion && !field.HasOrigin)) return;
    const size_t before = Document.Objects.size();
    const QString command = field.Command.value_or(QString());
    const QString& args = field.CommandArgs;
    if (!field.Command) {
        if (field.Data || field.Number || field.Serial) AddText(field);
    } else if (command == u"GB") {
        AddBox(field);
    } else if (command == u"GC") {
        AddEllipse(field, Int(args, 0, 3), Int(args, 0, 3), Int(args, 1, 1), Arg(args, 2));
    } else if (command == u"GE") {
        AddEllipse(field, Int(args, 0, 3), Int(args, 1, 3), Int(args, 2, 1), Arg(args, 3));
    } else if (command == u"GD") {
        AddDiagonal(field);
    } else if (command == u"GF") {
        AddGraphic(field);
    } else if (command == u"XG" || command == u"IM") {
        AddStoredGraphic(field);
    } else {
        AddBarcode(field);
    }
    if (Document.Objects.size() > before) FormatAddedObjects = true;
    // Texts and boxes reverse themselves; anything else is turned white where it crosses black.
    if (field.Reverse && field.Command && command != u"GB" && Document.Objects.size() > before)
        ReverseOver(*Document.Objects.back());
}

QString ZplImporter::Builder::Decode(const QString& data, std::optional<QChar> hexIndicator) const
{
    QByteArray bytes;
    bytes.reserve(data.size());
    std::vector<qsizetype> escaped;  // where a byte came from a hexadecimal escape
    for (qsizetype i = 0; i < data.size(); ++i) {
        const QChar c = data[i];
        if (hexIndicator && c == *hexIndicator && i + 2 < data.size()) {
            const int hi = HexDigit(data[i + 1]);
            const int lo = HexDigit(data[i + 2]);
            if (hi >= 0 && lo >= 0) {
                escaped.push_back(bytes.size());
                bytes.append(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
    }
    if (Utf8) {
        QStringDecoder strict(QStringConverter::Utf8,
                              QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        QString text = strict(bytes);
        if (!strict.hasError()) return text;
    }
    QString text = QString::fromLatin1(bytes);
    // An escaped byte is the printer's own character; the file's text stays as it was read.
    if (!Windows1252 && !Utf8)
        for (const qsizetype at : escaped)
            if (text[at].unicode() >= 0x80) text[at] = QChar(CodePage850High[text[at].unicode() - 0x80]);
    if (Windows1252)
        for (QChar& c : text)
            if (c.unicode() >= 0x80 && c.unicode() < 0xA0 && Windows1252High[c.unicode() - 0x80] != 0)
                c = QChar(Windows1252High[c.unicode() - 0x80]);
    return text;
}

ValueSource ZplImporter::Builder::Source(const Field& field, const QString& data)
{
    if (field.Serial) {
        const QString& serial = *field.Serial;
        // The right-most digits count; the text around them prints as it stands.
        const QString first = serial.section(u',', 0, 0).trimmed();
        qsizetype end = first.size();
        while (end > 0 && !(first[end - 1] >= u'0' && first[end - 1] <= u'9')) --end;
        qsizetype begin = end;
        while (begin > 0 && first[begin - 1] >= u'0' && first[begin - 1] <= u'9') --begin;
        const QString digits = first.mid(begin, end - begin);
        auto counter = std::make_unique<CounterVariable>();
        if (!digits.isEmpty() && begin > 0) counter->Output.Prefix = first.left(begin);
        if (!digits.isEmpty() && end < first.size()) counter->Output.Suffix = first.mid(end);
        const auto start = ImportNumbers::ParseInt64(digits);
        counter->InitialValue = start.value_or(1);
        const int32_t i = Int(serial, 1, 1);
        // The magnitude of the smallest increment does not fit; it is held at the largest step.
        counter->Step =
            i == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : std::max(std::abs(i), 1);
        counter->Direction = i < 0 ? CounterDirection::Decrement : CounterDirection::Increment;
        if (Arg(serial, 2) == u"Y" && !digits.isEmpty()) counter->FixedLength = static_cast<int32_t>(digits.size());
        counter->Repetition = 1;
        counter->Name = UniqueVariable(QStringLiteral("Contador"));
        const QString name = counter->Name;
        Document.Variables.emplace_back(std::move(counter));
        return ValueSource::Variable(name);
    }
    if (!field.Number) return ValueSource::Fixed(data);
    if (const auto it = FieldVariables.find(*field.Number); it != FieldVariables.end())
        return ValueSource::Variable(it->second);
    const QString number = QString::number(*field.Number);
    const bool noPrompt = !field.Prompt || field.Prompt->trimmed().isEmpty();
    auto variable = std::make_unique<KeyboardInputVariable>();
    variable->Name = UniqueVariable(noPrompt ? QStringLiteral("Campo") + number : Clean(*field.Prompt));
    variable->PromptText = noPrompt ? QStringLiteral("Campo ") + number : *field.Prompt;
    if (!data.isEmpty()) variable->InitialValue = data;
    variable->PromptAtPrint = true;
    const QString name = variable->Name;
    FieldVariables[*field.Number] = name;
    Document.Variables.emplace_back(std::move(variable));
    return ValueSource::Variable(name);
}

QString ZplImporter::Builder::UniqueVariable(const QString& base)
{
    // Names only ever get added, so a number once found taken stays taken.
    const QString key = base.toCaseFolded();
    QString candidate = base;
    if (variableNames_.contains(key)) {
        int32_t& next = nextSuffix_[key];
        if (next < 2) next = 2;
        do candidate = base + QString::number(next++);
        while (variableNames_.contains(candidate.toCaseFolded()));
    }
    variableNames_.insert(candidate.toCaseFolded());
    return candidate;
}

QString ZplImporter::Builder::Clean(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c.isLetter() || (c.category() == QChar::Number_DecimalDigit) || c == u'_') out += c;
    return out.isEmpty() ? QStringLiteral("Campo") : out;
}

QString ZplImporter::Builder::GraphicName(const QString& name)
{
    QString n = name.trimmed();
    if (const qsizetype colon = n.indexOf(u':'); colon >= 0) n = n.mid(colon + 1);
    if (!n.contains(u'.')) n += QStringLiteral(".GRF");
    return n;
}

void ZplImporter::Builder::Place(LabelObject& object, int64_t x, int64_t y, QChar orientation) const
{
    object.X = Um(x);
    object.Y = Um(y);
    switch (orientation.unicode()) {
    case u'R':
        object.Rotation = 90;
        object.Anchor = AnchorPoint::BottomLeft;
        break;
    case u'I':
        object.Rotation = 180;
        object.Anchor = AnchorPoint::BottomRight;
        break;
    case u'B':
        object.Rotation = 270;
        object.Anchor = AnchorPoint::TopRight;
        break;
    default:
        object.Rotation = 0;
        object.Anchor = AnchorPoint::TopLeft;
        break;
    }
}

QString ZplImporter::Builder::Name(const QString& prefix) const
{
    return prefix + QString::number(Document.Objects.size() + 1);
}

std::pair<int32_t, int32_t> ZplImporter::Builder::Extent() const
{
    int64_t right = 0;
    int64_t bottom = 0;
    for (const auto& object : Document.Objects) {
        const LabelObject& o = *object;
        // The box as drawn: turned, a line from end to end with its thickness.
        const Box box = LabelLayout::Bounds(o);
        int64_t w = box.Width;
        int64_t h = box.Height;
        // An interpretation line adds to the drawing across the bars, on the side its turn gives it.
        if (const auto* b = ObjectAs<BarcodeObject>(&o); b && BarcodeLayout::ShowsHumanReadable(*b)) {
            const int64_t text = BarcodeLayout::HumanReadableHeight(*b);
            (o.Rotation == 90 || o.Rotation == 270 ? w : h) += text;
        }
        right = std::max(right, box.X + w);
        bottom = std::max(bottom, box.Y + h);
    }
    return {ImportNumbers::Checked32(right), ImportNumbers::Checked32(bottom)};
}

LabelDocument ZplImporter::Builder::Finish(const QString& name)
{
    for (const auto& [number, text] : RecalledData) {
        const auto it = FieldVariables.find(number);
        if (it == FieldVariables.end()) continue;
        for (auto& v : Document.Variables)
            if (auto* k = VariableAs<KeyboardInputVariable>(v.get()); k && k->Name == it->second)
                k->InitialValue = text;
    }
    Document.Name = name;
    Document.Printer.Dpi = Dpi;
    Document.Printer.LanguageId = QStringLiteral("zpl");
    const auto [right, bottom] = Extent();
    Document.Setup.Width = PrintWidth && *PrintWidth > 0
        ? Um(*PrintWidth)
        : std::max(Um(200), ImportNumbers::Checked32(int64_t{right} + Um(8)));
    Document.Setup.Height = LabelLength && *LabelLength > 0
        ? Um(*LabelLength)
        : std::max(Um(100), ImportNumbers::Checked32(int64_t{bottom} + Um(8)));
    // The closing notes stand after the count of those left out, whatever the bound.
    if (NotesLeftOut > 0) Notes.push_back(ImportNote{ImportCode::NotesLeftOut, QString::number(NotesLeftOut)});
    Closing = true;
    if (!BitmapFonts.empty()) Note(ImportCode::BitmapFontsScaled, BitmapFonts.Joined(QStringLiteral(", ")));
    if (!IgnoredCommands.empty()) Note(ImportCode::CommandsIgnored, IgnoredCommands.Joined(QStringLiteral(" ")));
    if (!UnreadableValues.empty()) Note(ImportCode::ValuesUnreadable, UnreadableValues.Joined(QStringLiteral(", ")));
    if (Formats > 1) Note(ImportCode::OnlyFirstFormat, QString::number(Formats));
    if (Document.Objects.empty()) Note(ImportCode::NothingImported);
    return std::move(Document);
}

}  // namespace TarelBarcode::Core
