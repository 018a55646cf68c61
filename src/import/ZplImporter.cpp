#include "import/ZplBuilder.h"

#include "core/languages/SymbologyCommands.h"
#include "core/model/PrinterFonts.h"
#include "core/model/Units.h"
#include "import/ImportBounds.h"
#include "import/ImportNumbers.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

namespace TarelBarcode::Core {

namespace {

// Codes that only steer the printer: skipped without a note.
const QSet<QString>& KnownCodes()
{
    static const QSet<QString> codes = [] {
        QSet<QString> s;
        for (const QString& c :
             QStringLiteral(
                 "XA XZ FS FX LT LS JM MM JU JZ JS JT PM PF PP PH PA PQ MF ML MP MU TA JA JB JC JD JE JF JG JH JI JJ "
                 "JL JN JO JP JQ JR JW JX KD KL KN KP KV NC NI NN NP NS NT NW SC SE SL SO SP SQ SR SS ST SX SZ WD HH "
                 "HM HS HQ HV HW HZ ID EG DY DN CM CO CV CW FL LR MW XS ZZ CD RS RF RW RR RT RB RU RM RN RI RQ RZ WT "
                 "WV HR TO")
                 .split(u' '))
            s.insert(c);
        return s;
    }();
    return codes;
}

// Tag data, access and kill passwords: a field that holds one of these never prints.
bool IsRfidFieldCommand(const QString& code)
{
    return code == u"RF" || code == u"RM" || code == u"HV";
}

}  // namespace

ZplImportResult ZplImporter::Import(const QByteArray& bytes, int32_t dpi, const QString& name,
                                    const CancellationToken& token)
{
    if (dpi < 100 || dpi > 1200) throw ArgumentOutOfRangeError("dpi", std::to_string(dpi));
    Builder builder(dpi);
    builder.Token = token;
    builder.Run(QString::fromLatin1(bytes));
    ZplImportResult result;
    result.Document = std::make_shared<LabelDocument>(builder.Finish(name));
    result.Error = builder.Validate(*result.Document);
    result.Notes = std::move(builder.Notes);
    result.Formats = builder.Formats;
    return result;
}

bool ZplImporter::LooksLikeZpl(const QByteArray& bytes)
{
    const QString sample = QString::fromLatin1(bytes.first(std::min<qsizetype>(bytes.size(), 8192)));
    return sample.contains(QStringLiteral("^XA"), Qt::CaseInsensitive)
        || sample.contains(QStringLiteral("~DG"), Qt::CaseInsensitive);
}

ZplImporter::Builder::Builder(int32_t dpi) : Dpi(dpi)
{}

std::optional<ImportNote> ZplImporter::Builder::Validate(const LabelDocument& document) const
{
    if (TooManyObjects) return ImportNote{ImportCode::ErrTooManyObjects, std::nullopt};
    if (!SawFormat) return ImportNote{ImportCode::ErrNotZpl, std::nullopt};
    if (InFormat) return ImportNote{ImportCode::ErrMissingEnd, std::nullopt};
    if (document.Objects.empty()) return ImportNote{ImportCode::ErrEmpty, std::nullopt};
    return std::nullopt;
}

void ZplImporter::Builder::Note(ImportCode code, std::optional<QString> argument)
{
    if (!Closing && Notes.size() >= ImportBounds::MaxNotes) {
        ++NotesLeftOut;
        return;
    }
    Notes.push_back(ImportNote{code, std::move(argument)});
}

// ---- reading ----

void ZplImporter::Builder::Run(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        const QChar c = text[pos];
        if (c != Caret && c != Tilde) {
            ++pos;
            continue;
        }
        if (pos + 1 >= n) break;
        const bool tilde = c != Caret;
        const bool singleA = !tilde && text[pos + 1].toUpper() == u'A' && !(pos + 2 < n && text[pos + 2] == u'@');
        const qsizetype codeLength = singleA ? 1 : 2;
        const qsizetype argStart = pos + 1 + codeLength;
        if (argStart > n) break;
        if (text[pos + 1] == Caret || text[pos + 1] == Tilde) {
            ++pos;
            continue;
        }
        const QString code = text.mid(pos + 1, codeLength).toUpper();
        Token.ThrowIfCancellationRequested();

        // The new prefix is exactly the next character, so it never starts a command itself.
        if (code == u"CC" || code == u"CT" || code == u"CD") {
            const QString arg = argStart < n ? QString(text[argStart]) : QString();
            Execute(tilde, code, arg);
            pos = argStart + arg.size();
            continue;
        }
        qsizetype end = 0;
        if (code == u"GF" && TryBinaryGraphic(text, argStart, end)) {
            Execute(tilde, code, text.mid(argStart, end - argStart));
            pos = end;
            continue;
        }
        end = argStart;
        while (end < n && text[end] != Caret && text[end] != Tilde) ++end;
        QString args = text.mid(argStart, end - argStart);
        args.remove(u'\r');
        args.remove(u'\n');
        Execute(tilde, code, args);
        pos = end;
        if (Document.Objects.size() > ImportBounds::MaxObjects) {
            TooManyObjects = true;
            return;
        }
    }
}

bool ZplImporter::Builder::TryBinaryGraphic(const QString& text, qsizetype start, qsizetype& end) const
{
    if (start >= text.size() || text[start].toUpper() != u'B') return false;
    qsizetype commas[4];
    qsizetype from = start;
    for (qsizetype& comma : commas) {
        comma = text.indexOf(u',', from);
        if (comma < 0) return false;
        from = comma + 1;
    }
    const auto count = ImportNumbers::ParseInt64(QStringView(text).mid(commas[0] + 1, commas[1] - commas[0] - 1));
    if (!count || *count < 0) return false;
    const qsizetype dataStart = commas[3] + 1;
    end = static_cast<qsizetype>(std::min<int64_t>(dataStart + std::min<int64_t>(*count, text.size()), text.size()));
    return true;
}

// ---- argument readers ----

QString ZplImporter::Builder::Arg(const QString& args, int index)
{
    if (args.isEmpty()) return {};
    qsizetype start = 0;
    for (int i = 0; i < index; ++i) {
        start = args.indexOf(u',', start);
        if (start < 0) return {};
        ++start;
    }
    const qsizetype comma = args.indexOf(u',', start);
    return QStringView(args).mid(start, comma < 0 ? -1 : comma - start).trimmed().toString().toUpper();
}

int32_t ZplImporter::Builder::Int(const QString& args, int index, int32_t fallback)
{
    return ImportNumbers::LeadingInt32(Arg(args, index)).value_or(fallback);
}

double ZplImporter::Builder::Dbl(const QString& args, int index, double fallback)
{
    return ImportNumbers::LeadingDouble(Arg(args, index)).value_or(fallback);
}

void ZplImporter::Builder::CheckNumbers(const QString& code, const QString& args, std::initializer_list<int> indexes)
{
    if (FirstFormatDone) return;
    for (const int i : indexes) {
        const QString value = Arg(args, i);
        if (!value.isEmpty() && !ImportNumbers::LeadingInt32(value))
            UnreadableValues.insert(Caret + code + u' ' + value);
    }
}

QChar ZplImporter::Builder::Orientation(const QString& text, QChar fallback)
{
    if (text.isEmpty()) return fallback;
    const QChar c = text[0].toUpper();
    return c == u'N' || c == u'R' || c == u'I' || c == u'B' ? c : fallback;
}

// ---- dispatch ----

QString ZplImporter::Builder::InDots(const QString& code, const QString& args) const
{
    if (DotsPerUnit == 1.0 || args.isEmpty()) return args;
    // The parameters that are lengths; module widths and ratios stay in dots.
    static const QHash<QString, QList<int>> lengths{
        {"FO", {0, 1}}, {"FT", {0, 1}},    {"LH", {0, 1}}, {"LS", {0}},       {"LT", {0}},       {"PW", {0}},
        {"LL", {0}},    {"GB", {0, 1, 2}}, {"GC", {0, 1}}, {"GE", {0, 1, 2}}, {"GD", {0, 1, 2}}, {"FB", {0, 2}},
        {"TB", {1, 2}}, {"A", {1, 2}},     {"A@", {1, 2}}, {"CF", {1, 2}},    {"BY", {2}},       {"B7", {1}},
    };
    QList<int> indexes = lengths.value(code);
    if (const ZplBarcodeCommand* barcode = ZplBarcodeCommands::Find(code); barcode && barcode->HeightArg >= 0)
        indexes << barcode->HeightArg;
    if (indexes.isEmpty()) return args;
    QStringList parts = args.split(u',');
    for (const int i : indexes) {
        if (i >= parts.size()) continue;
        QString& part = parts[i];
        // A parameter that holds no number stays as written, for the command to refuse.
        if (const auto value = ImportNumbers::LeadingDouble(part.trimmed()))
            part = QString::number(ImportNumbers::Checked32(std::llround(std::clamp(*value * DotsPerUnit, -1e9, 1e9))));
    }
    return parts.join(u',');
}

void ZplImporter::Builder::Execute(bool tilde, const QString& code, const QString& rawArgs)
{
    if (tilde) {
        ExecuteTilde(code, rawArgs);
        return;
    }
    const QString args = InDots(code, rawArgs);
    Field& f = Current;
    if (code == u"A") {
        SetFont(args);
    } else if (code == u"A@") {
        CheckNumbers(code, args, {1, 2});
        f.Height = Int(args, 1, FontHeight);
        f.Width = Int(args, 2, *f.Height);
        f.Orientation = Orientation(Arg(args, 0), DefaultOrientation);
        f.Font = QStringLiteral("0");
        Note(ImportCode::DownloadedFont, Arg(args, 3));
    } else if (code == u"XA") {
        InFormat = SawFormat = true;
        FormatAddedObjects = FormatHasFields = Recall = false;
        Current = Field();
    } else if (code == u"XZ") {
        if (InFormat) {
            // The printer ends an open field at ^XZ: a data field, or a graphic whose ^FS is missing.
            const QString command = Current.Command.value_or(QString());
            if (Current.Data || command == u"GF" || command == u"XG" || command == u"IM") EndField();
            if (FormatHasFields && !Recall) ++Formats;
            // The first recall prints the stored format; each further one is another label.
            if (Recall && Recalls++ > 0) ++Formats;
            if (FormatAddedObjects) FirstFormatDone = true;
        }
        InFormat = Recall = false;
    } else if (code == u"FS") {
        EndField();
    } else if (code == u"FO" || code == u"FT") {
        CheckNumbers(code, args, {0, 1});
        // ^FT without a coordinate goes on where the last text field ended.
        const bool follows = code == u"FT" && LastTextEnd;
        f.X = follows && Arg(args, 0).isEmpty() ? LastTextEnd->first : int64_t{Int(args, 0, 0)} + HomeX - LabelShift;
        f.Y = follows && Arg(args, 1).isEmpty() ? LastTextEnd->second : int64_t{Int(args, 1, 0)} + HomeY;
        f.HasOrigin = true;
        f.Typeset = code == u"FT";
        f.RightJustified = Int(args, 2, 0) == 1;
        f.AtHome = f.Typeset && !follows && Arg(args, 0).isEmpty() && Arg(args, 1).isEmpty();
    } else if (code == u"FD" || code == u"FV") {
        // A second ^FD in the field replaces the first: the printer draws the last.
        f.Data = args;
        if (Recall && f.Number && Recalls == 0) RecalledData[*f.Number] = Decode(args, f.HexIndicator);
    } else if (code == u"TB") {
        // A text block: its turn, then a width and a height that the text wraps within.
        CheckNumbers(code, args, {1, 2});
        if (!Arg(args, 0).isEmpty()) f.Orientation = Orientation(Arg(args, 0), DefaultOrientation);
        f.BlockWidth = Int(args, 1, 0);
        f.BlockHeight = Int(args, 2, 0);
        f.BlockCuts = true;
        f.BlockLines = 1;
        f.BlockSpacing = 0;
        f.BlockAlignment = TextAlignment::Left;
    } else if (code == u"FB") {
        CheckNumbers(code, args, {0, 1, 2});
        f.BlockWidth = Int(args, 0, 0);
        f.BlockLines = Int(args, 1, 1);
        f.BlockSpacing = Int(args, 2, 0);
        f.BlockHeight = 0;
        f.BlockCuts = false;
        const QString a = Arg(args, 3);
        f.BlockAlignment = a == u"C" ? TextAlignment::Center
            : a == u"R"              ? TextAlignment::Right
            : a == u"J"              ? TextAlignment::Justify
                                     : TextAlignment::Left;
    } else if (code == u"FH") {
        f.HexIndicator = args.isEmpty() ? QChar(u'_') : args[0];
    } else if (code == u"FR") {
        f.Reverse = true;
    } else if (code == u"FN") {
        SetFieldNumber(args);
    } else if (code == u"SN") {
        f.Serial = args;
    } else if (code == u"SF") {
        Note(ImportCode::SerialMaskIgnored, args);
    } else if (code == u"FP") {
        Note(ImportCode::FieldDirectionIgnored, args);
    } else if (code == u"MD") {
        Note(ImportCode::RelativeDarkness, args);
    } else if (code == u"GB" || code == u"GC" || code == u"GD" || code == u"GE" || code == u"GF" || code == u"XG"
               || code == u"IM" || (code.size() == 2 && code[0] == u'B' && code[1] != u'Y')) {
        if (code == u"GB") CheckNumbers(code, args, {0, 1, 2, 4});
        if (code == u"GC") CheckNumbers(code, args, {0, 1});
        if (code == u"GE" || code == u"GD") CheckNumbers(code, args, {0, 1, 2});
        f.Command = code;
        f.CommandArgs = args;
    } else if (code == u"BY") {
        CheckNumbers(code, args, {0, 1, 2});
        ModuleWidth = std::max(Int(args, 0, ModuleWidth), 1);
        BarRatio = Dbl(args, 1, BarRatio);
        BarHeight = std::max(Int(args, 2, BarHeight), 1);
    } else if (code == u"CF") {
        CheckNumbers(code, args, {1, 2});
        const QString font = args.left(1).toUpper();
        if (!font.isEmpty() && font != u",") DefaultFont = font;
        const int32_t h = Int(args, 1, -1);
        const int32_t w = Int(args, 2, -1);
        if (const auto matrix = BitmapMatrix(DefaultFont)) {
            std::tie(FontHeight, FontWidth) = BitmapSize(*matrix, h, w);
            DefaultSizeBeyondCells = BeyondCells(*matrix, h, w);
        } else {
            FontHeight = h > 0 ? h : FontHeight;
            FontWidth = w > 0 ? w : FontHeight;
        }
        DefaultFontSet = true;
    } else if (code == u"FW") {
        DefaultOrientation = Orientation(Arg(args, 0), u'N');
    } else if (code == u"LH") {
        CheckNumbers(code, args, {0, 1});
        HomeX = Int(args, 0, 0);
        HomeY = Int(args, 1, 0);
    } else if (code == u"CI") {
        CheckNumbers(code, args, {0});
        const int32_t set = Int(args, 0, 0);
        Utf8 = set == 28;
        Windows1252 = set == 27;
        NationalSet = set >= 0 && set <= 12 ? set : 0;
        // 13 is the code page read without ^CI; others, and characters moved by pairs, are not applied.
        const bool known = (set >= 0 && set <= 13) || set == 27 || set == 28;
        const QString written = QStringLiteral("^CI") + args;
        const ImportNote note{ImportCode::CharacterSetIgnored, written};
        if ((!known || args.contains(u',')) && std::find(Notes.begin(), Notes.end(), note) == Notes.end())
            Note(ImportCode::CharacterSetIgnored, written);
    } else if (code == u"LR") {
        ReverseAll = Arg(args, 0) == u"Y";
    } else if (code == u"CC") {
        Caret = args.isEmpty() ? QChar(u'^') : args[0];
    } else if (code == u"CT") {
        Tilde = args.isEmpty() ? QChar(u'~') : args[0];
    } else if (code == u"PW") {
        CheckNumbers(code, args, {0});
        if (!FirstFormatDone) PrintWidth = Int(args, 0, 0);
    } else if (code == u"LL") {
        CheckNumbers(code, args, {0});
        if (!FirstFormatDone) LabelLength = Int(args, 0, 0);
    } else if (code == u"LS") {
        // Every field after it stands that many dots further left.
        CheckNumbers(code, args, {0});
        LabelShift = std::clamp(Int(args, 0, 0), -9999, 9999);
    } else if (code == u"MU") {
        // Lengths that follow are in millimetres or inches; the label shows them in the same unit.
        const QString unit = Arg(args, 0);
        if (unit == u"M" || unit == u"I" || unit == u"D") {
            DotsPerUnit = unit == u"M" ? Dpi / 25.4 : unit == u"I" ? Dpi : 1.0;
            // In dots a format written for one resolution prints scaled to another: ^MUd,200,300
            // makes 100 dots 150.
            const int32_t base = Int(args, 1, 0);
            const int32_t target = Int(args, 2, 0);
            if (unit == u"D" && (base == 150 || base == 200 || base == 300) && (target == 300 || target == 600))
                DotsPerUnit = static_cast<double>(target) / base;
            if (unit != u"D" && !FirstFormatDone)
                Document.Setup.DisplayUnit = unit == u"M" ? LengthUnit::Millimeter : LengthUnit::Inch;
        }
    } else if (code == u"PM") {
        if (Arg(args, 0) == u"Y" && !FirstFormatDone && !MirrorNoted) {
            Note(ImportCode::MirrorIgnored, QStringLiteral("^PMY"));
            MirrorNoted = true;
        }
    } else if (code == u"PO") {
        if (!FirstFormatDone) Document.Setup.Rotated180 = args.startsWith(u'I');
    } else if (code == u"PR") {
        if (const int32_t speed = Int(args, 0, -1); speed >= 1) Document.PrintDefaults.Speed = speed;
    } else if (code == u"MN") {
        const QString a = Arg(args, 0);
        if (a == u"N")
            Document.PrintDefaults.Sensing = MediaSensing::Continuous;
        else if (a == u"M")
            Document.PrintDefaults.Sensing = MediaSensing::BlackMark;
        else if (a == u"Y" || a == u"W" || a == u"A")
            Document.PrintDefaults.Sensing = MediaSensing::Gap;
    } else if (code == u"MT") {
        Document.PrintDefaults.Method =
            Arg(args, 0) == u"D" ? PrintMethod::DirectThermal : PrintMethod::ThermalTransfer;
    } else if (code == u"XF") {
        Recall = true;
    } else if (code == u"DF") {
        // The stored format's content is read as an ordinary format.
    } else if (IsRfidFieldCommand(code)) {
        (code == u"RM" ? f.RfidMotion : f.Rfid) = true;
        IgnoredCommands.insert(QStringLiteral("^") + code);
    } else if (!KnownCodes().contains(code)) {
        IgnoredCommands.insert(QStringLiteral("^") + code);
    }
}

void ZplImporter::Builder::ExecuteTilde(const QString& code, const QString& args)
{
    if (code == u"CC") {
        Caret = args.isEmpty() ? QChar(u'^') : args[0];
    } else if (code == u"CT") {
        Tilde = args.isEmpty() ? QChar(u'~') : args[0];
    } else if (code == u"SD") {
        Document.PrintDefaults.Darkness = Int(args, 0, 0);
    } else if (code == u"DG") {
        StoreGraphic(args);
    } else if (code == u"DY") {
        Note(ImportCode::DownloadedObjectIgnored, Arg(args, 0));
    } else if (!KnownCodes().contains(code) && code != u"PS") {
        IgnoredCommands.insert(QStringLiteral("~") + code);
    }
}

void ZplImporter::Builder::SetFont(const QString& args)
{
    if (args.isEmpty()) return;
    const QString font = args.left(1).toUpper();
    const QString rest = args.mid(1);
    CheckNumbers(QStringLiteral("A") + font, rest, {1, 2});
    Field& f = Current;
    f.Orientation = Orientation(Arg(rest, 0), DefaultOrientation);
    const int32_t h = Int(rest, 1, -1);
    const int32_t w = Int(rest, 2, -1);
    if (const auto matrix = BitmapMatrix(font)) {
        // A bitmap font prints at whole multiples of its own matrix; without a size, at the ^CF size.
        const bool sized = h > 0 || w > 0;
        const auto [bh, bw] =
            BitmapSize(*matrix, sized || !DefaultFontSet ? h : FontHeight, sized || !DefaultFontSet ? w : FontWidth);
        f.Height = bh;
        f.Width = bw;
        f.SizeBeyondCells = sized ? BeyondCells(*matrix, h, w) : DefaultFontSet && DefaultSizeBeyondCells;
    } else {
        // The scalable font given one side takes it for the other, unless ^CF set a size.
        f.Height = h > 0 ? h : w > 0 && !DefaultFontSet ? w : FontHeight;
        f.Width = w > 0 ? w : h > 0 ? h : FontWidth;
    }
    f.Font = KeptFont(font);
}

QString ZplImporter::Builder::KeptFont(const QString& font)
{
    // Fonts A to H print their own cells, which the label keeps; any other is the scalable font.
    if (PrinterFonts::Bitmap(font)) return font;
    if (BitmapMatrix(font)) BitmapFonts.insert(font);
    return QStringLiteral("0");
}

std::optional<ZplImporter::Builder::FontMatrix> ZplImporter::Builder::BitmapMatrix(const QString& font)
{
    if (const auto cell = PrinterFonts::Bitmap(font)) return FontMatrix{cell->Height, cell->Width};
    // Height and width of the other bitmap fonts' characters in dots; they print as the scalable font.
    static const std::pair<char16_t, FontMatrix> matrices[] = {
        {u'P', {20, 18}}, {u'Q', {28, 24}}, {u'R', {35, 31}}, {u'S', {40, 35}},
        {u'T', {48, 42}}, {u'U', {59, 53}}, {u'V', {80, 71}},
    };
    if (font.size() != 1) return std::nullopt;
    for (const auto& [letter, matrix] : matrices)
        if (font[0] == letter) return matrix;
    return std::nullopt;
}

bool ZplImporter::Builder::BeyondCells(FontMatrix matrix, int32_t height, int32_t width)
{
    const auto beyond = [](int32_t v, int32_t base) {
        return v > 0 && base > 0 && (int64_t{v} + base / 2 < base || (int64_t{v} + base / 2) / base > 10);
    };
    return beyond(height, matrix.Height) || beyond(width, matrix.Width);
}

std::pair<int32_t, int32_t> ZplImporter::Builder::BitmapSize(FontMatrix matrix, int32_t height, int32_t width)
{
    // Each side to its nearest multiple, 1 to 10 times the matrix; one side given sets both.
    const auto times = [](int32_t v, int32_t base) { return PrinterFonts::Magnification(v, base); };
    const int32_t mh = height > 0 ? times(height, matrix.Height) : width > 0 ? times(width, matrix.Width) : 1;
    const int32_t mw = width > 0 ? times(width, matrix.Width) : mh;
    return {mh * matrix.Height, mw * matrix.Width};
}

void ZplImporter::Builder::SetFieldNumber(const QString& args)
{
    const qsizetype quote = args.indexOf(u'"');
    const auto number = ImportNumbers::ParseInt32(quote < 0 ? QStringView(args) : QStringView(args).first(quote));
    if (!number) return;
    Current.Number = number;
    if (quote >= 0) {
        const qsizetype close = args.indexOf(u'"', quote + 1);
        Current.Prompt = args.mid(quote + 1, close < 0 ? -1 : close - quote - 1);
    }
}

}  // namespace TarelBarcode::Core
