#include "import/LineImporter.h"

#include "core/barcodes/BarcodeData.h"
#include "core/model/Units.h"
#include "import/ImportBounds.h"
#include "import/ImportNumbers.h"
#include "import/ZplBuilder.h"
#include "import/ZplGraphicDecoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TarelBarcode::Core {

using ImportNumbers::RoundEven;

LineImporter::LineImporter(int32_t dpi, QString language) : Language(std::move(language)), Dpi(dpi)
{}

int32_t LineImporter::Um(int64_t dots) const
{
    return UnitConverter::FromDots(ImportNumbers::Checked32(dots), Dpi);
}

int32_t LineImporter::AtX(int64_t x) const
{
    return Um(x + ReferenceX);
}

int32_t LineImporter::AtY(int64_t y) const
{
    return Um(y + ReferenceY);
}

void LineImporter::Note(ImportCode code, std::optional<QString> argument)
{
    if (Notes.size() >= ImportBounds::MaxNotes) {
        ++NotesLeftOut;
        return;
    }
    Notes.push_back(ImportNote{code, std::move(argument)});
}

bool LineImporter::Full() const
{
    return Document.Objects.size() > ImportBounds::MaxObjects;
}

QString LineImporter::Reader::NextLine()
{
    const qsizetype feed = Input.indexOf(u'\n', Position);
    const qsizetype end = feed < 0 ? Input.size() : feed;
    qsizetype last = end;
    while (last > Position && Input[last - 1] == u'\r') --last;
    const QString line = Input.mid(Position, last - Position);
    Position = feed < 0 ? Input.size() : feed + 1;
    return line;
}

std::pair<QString, QByteArray> LineImporter::Reader::Binary(qsizetype start, int commas,
                                                            const std::function<int64_t(const QString&)>& count)
{
    qsizetype p = std::min(start, Input.size());
    for (int passed = 0; passed < commas && p < Input.size(); ++p)
        if (Input[p] == u',') ++passed;
    const QString header = Input.mid(start, p - start);
    // The data can be no longer than what is left of the text, so nothing is allocated for a size
    // the file only claims.
    const int64_t n = count(header);
    const qsizetype take = n < 0 ? 0 : static_cast<qsizetype>(std::min<int64_t>(n, Input.size() - p));
    const QByteArray data = QStringView(Input).mid(p, take).toLatin1();
    Position = p + take;
    if (Position < Input.size() && Input[Position] == u'\r') ++Position;
    if (Position < Input.size() && Input[Position] == u'\n') ++Position;
    return {header, data};
}

QString LineImporter::NextName(const QString& prefix) const
{
    return prefix + QString::number(Document.Objects.size() + 1);
}

QStringList LineImporter::Split(const QString& text, const std::function<QString(const QString&)>& transform)
{
    QStringList tokens;
    QString current;
    bool quoted = false;
    qsizetype close = -1;  // the next closing bracket, looked up again only once passed: one scan a line
    const auto take = [&]() {
        const QString token = current.trimmed();
        tokens << (transform ? transform(token) : token);
        current.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quoted) {
            if (c == u'"')
                quoted = true;
            else if (c == u',')
                take();
            else
                current += c;
            continue;
        }
        if (c == u'"') {
            quoted = false;
        } else if (c == u'\\' && i + 1 < text.size()) {
            // Bracketed escapes survive whole; any other escaped character neither ends nor splits.
            if (text[i + 1] == u'[' && close != -2 && close < i + 2) {
                close = text.indexOf(u']', i + 2);
                if (close < 0) close = -2;  // none left in the text
            }
            const qsizetype end = text[i + 1] == u'[' && close >= 0 ? close : i + 1;
            current += QStringView(text).mid(i, end - i + 1);
            i = end;
        } else {
            current += c;
        }
    }
    take();
    return tokens;
}

int32_t LineImporter::Int(const QStringList& tokens, qsizetype index, int32_t fallback)
{
    if (index < 0 || index >= tokens.size()) return fallback;
    const auto v = ImportNumbers::ParseDouble(tokens[index]);
    return v ? RoundEven(*v) : fallback;
}

void LineImporter::AddText(int64_t x, int64_t y, int32_t rotation, double points, double widthScale,
                           const QString& text, bool inverse, TextAlignment alignment)
{
    auto t = std::make_unique<TextObject>();
    t->Name = NextName(QStringLiteral("Texto"));
    t->X = AtX(x);
    t->Y = AtY(y);
    t->Rotation = rotation;
    t->Anchor = alignment == TextAlignment::Center ? AnchorPoint::TopCenter
        : alignment == TextAlignment::Right        ? AnchorPoint::TopRight
                                                   : AnchorPoint::TopLeft;
    t->Alignment = alignment;
    t->Inverse = inverse;
    t->WidthScale = widthScale;
    t->WidthScale = t->PrintedWidthScale();
    t->Source = ValueSource::Fixed(text);
    t->Font = FontRef();
    t->Font.IsPrinterFont = true;
    t->Font.PrinterFontId = QStringLiteral("0");
    t->Font.SizePoints = std::min(std::max(4.0, points), FontRef::MaxPoints);
    Document.Objects.emplace_back(std::move(t));
}

std::unique_ptr<BarcodeObject> LineImporter::NewBarcode(int64_t x, int64_t y, int32_t rotation, Symbology symbology,
                                                        int64_t module, const QString& data) const
{
    auto b = std::make_unique<BarcodeObject>();
    b->Name = NextName(QStringLiteral("Codigo"));
    b->Symbology = symbology;
    b->X = AtX(x);
    b->Y = AtY(y);
    b->Rotation = rotation;
    b->XDimension = Um(std::max<int64_t>(module, 1));
    b->Source = ValueSource::Fixed(data);
    return b;
}

void LineImporter::AddBarcode(int64_t x, int64_t y, int32_t rotation, Symbology symbology, int64_t narrow, double ratio,
                              int64_t height, bool humanReadable, const QString& data, std::optional<bool> checkDigit)
{
    QString kept = data;
    if (symbology == Symbology::Gs1_128 && !data.startsWith(u'(')) {
        // The printer takes the element string as bare digits after its FNC1; the model holds it
        // with its application identifiers in brackets.
        if (const auto elements = ZplImporter::Builder::Gs1Parenthesized(data, QString(QChar(0x1D)))) {
            kept = *elements;
        } else {
            Note(ImportCode::Gs1NotRebuilt, data);
            symbology = Symbology::Code128;
        }
    }
    auto b = NewBarcode(x, y, rotation, symbology, narrow, kept);
    if (checkDigit && b->CheckDigit) b->CheckDigit->Include = *checkDigit;
    b->BarHeight = Um(std::max<int64_t>(height, 1));
    b->WideToNarrowRatio = std::clamp(ratio, 2.0, 3.0);
    b->HumanReadable->Position = humanReadable ? HumanReadablePosition::Below : HumanReadablePosition::None;
    if (const auto corrected = BarcodeData::CorrectedCheckDigit(*b, b->Source.FixedValue.value_or(QString())))
        Note(ImportCode::CheckDigitReplaced, b->Name + u' ' + *corrected);
    Document.Objects.emplace_back(std::move(b));
}

void LineImporter::AddMatrix(int64_t x, int64_t y, int32_t rotation, Symbology symbology, int64_t module,
                             const QString& data, ClonePtr<BarcodeDetails> details)
{
    auto b = NewBarcode(x, y, rotation, symbology, module, data);
    b->Details = std::move(details);
    Document.Objects.emplace_back(std::move(b));
}

void LineImporter::AddBox(const QString& prefix, int64_t x, int64_t y, int64_t width, int64_t height, int64_t thickness,
                          bool filled, int64_t radius)
{
    auto box = std::make_unique<RectangleObject>();
    box->Name = NextName(prefix);
    box->X = AtX(x);
    box->Y = AtY(y);
    box->Width = Um(std::max<int64_t>(width, 1));
    box->Height = Um(std::max<int64_t>(height, 1));
    box->OutlineThickness = Um(std::max<int64_t>(filled ? std::min(width, height) : thickness, 1));
    box->Fill = filled ? FillStyle::Solid : FillStyle::None;
    // The fill covers the box already; an outline on top would be sent as a second bar.
    if (filled) box->OutlineStyle = StrokeStyle::None;
    box->CornerRadius = Um(radius);
    Document.Objects.emplace_back(std::move(box));
}

void LineImporter::AddLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t thickness)
{
    const double dx = static_cast<double>(x2 - x1);
    const double dy = static_cast<double>(y2 - y1);
    auto line = std::make_unique<LineObject>();
    line->Name = NextName(QStringLiteral("Linea"));
    line->X = AtX(x1);
    line->Y = AtY(y1);
    line->Width = Um(RoundEven(std::sqrt(dx * dx + dy * dy)));
    line->Height = 0;
    line->Rotation = RoundEven(std::atan2(dy, dx) * 180.0 / std::numbers::pi);
    line->Thickness = Um(std::max<int64_t>(thickness, 1));
    Document.Objects.emplace_back(std::move(line));
}

void LineImporter::AddBitmap(int64_t x, int64_t y, int64_t bytesPerRow, int64_t rows, const QByteArray& data,
                             bool invert)
{
    // Sizes come from an untrusted file: capped like ZPL graphics before anything is made.
    const bool fits = bytesPerRow > 0 && rows > 0 && rows <= ZplGraphicDecoder::MaxRows
        && ZplGraphicDecoder::WithinLimits(bytesPerRow * rows, bytesPerRow);
    if (!fits || data.size() < bytesPerRow * rows) {
        Note(ImportCode::GraphicNotDecoded, QStringLiteral("BITMAP"));
        return;
    }
    QByteArray bytes = data.first(static_cast<qsizetype>(bytesPerRow * rows));
    if (invert)
        for (char& b : bytes) b = static_cast<char>(~b);
    EmbeddedResource resource;
    resource.FileName = Language + QString::number(Document.Resources.size() + 1) + QStringLiteral(".png");
    resource.MediaType = QStringLiteral("image/png");
    resource.Data = ZplGraphicDecoder::ToPng(bytes, static_cast<int32_t>(bytesPerRow), static_cast<int32_t>(rows));

    auto image = std::make_unique<ImageObject>();
    image->Name = NextName(QStringLiteral("Imagen"));
    image->X = AtX(x);
    image->Y = AtY(y);
    image->Width = Um(bytesPerRow * 8);
    image->Height = Um(rows);
    image->ResourceId = resource.Id;
    image->Dithering = DitheringMode::Threshold;
    image->ResizeMode = ImageResizeMode::FitDesignedSize;
    image->Source = ValueSource();
    Document.Resources.push_back(std::move(resource));
    Document.Objects.emplace_back(std::move(image));
}

void LineImporter::AddInverse(int64_t x, int64_t y, int64_t width, int64_t height)
{
    auto inverse = std::make_unique<InverseObject>();
    inverse->Name = NextName(QStringLiteral("Invertir"));
    inverse->X = AtX(x);
    inverse->Y = AtY(y);
    inverse->Width = Um(width);
    inverse->Height = Um(height);
    Document.Objects.emplace_back(std::move(inverse));
}

ZplImportResult LineImporter::Finish(const QString& name, bool valid, ImportCode error)
{
    Document.Name = name;
    Document.Printer.Dpi = Dpi;
    Document.Printer.LanguageId = Language;
    if (!SizeSet) {
        int64_t right = 0;
        int64_t bottom = 0;
        for (const auto& o : Document.Objects) {
            right = std::max(right, int64_t{o->X} + std::max(o->Width, 0));
            bottom = std::max(bottom, int64_t{o->Y} + std::max(o->Height, 0));
        }
        Document.Setup.Width = std::max(Um(200), ImportNumbers::Checked32(right + Um(8)));
        Document.Setup.Height = std::max(Um(100), ImportNumbers::Checked32(bottom + Um(8)));
    }
    // The closing notes stand after the count of those left out, whatever the bound.
    if (NotesLeftOut > 0) Notes.push_back(ImportNote{ImportCode::NotesLeftOut, QString::number(NotesLeftOut)});
    if (!IgnoredCommands.empty())
        Notes.push_back(ImportNote{ImportCode::CommandsIgnored, IgnoredCommands.Joined(QStringLiteral(" "))});
    if (Formats > 1) Notes.push_back(ImportNote{ImportCode::OnlyFirstFormat, QString::number(Formats)});
    ZplImportResult result;
    if (Full())
        result.Error = ImportNote{ImportCode::ErrTooManyObjects, std::nullopt};
    else if (!valid)
        result.Error = ImportNote{error, std::nullopt};
    else if (Document.Objects.empty())
        result.Error = ImportNote{ImportCode::ErrEmpty, std::nullopt};
    result.Document = std::make_shared<LabelDocument>(std::move(Document));
    result.Notes = std::move(Notes);
    result.Formats = std::max(Formats, 1);
    return result;
}

}  // namespace TarelBarcode::Core
