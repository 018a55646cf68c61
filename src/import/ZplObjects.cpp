#include "import/ZplBuilder.h"

#include "core/model/LabelLayout.h"
#include "core/model/PrinterFonts.h"
#include "core/model/Units.h"
#include "import/ImportNumbers.h"
#include "rendering/TextMeasure.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {

using ImportNumbers::RoundEven;

namespace {

// The scalable font's baseline lies three quarters of its height below the top of the line.
int64_t BaselineBelowTop(int64_t height)
{
    return (3 * height + 2) / 4;
}

struct Area {
    int64_t Left, Top, Right, Bottom;  // micrometres
};

// The part of the label the object covers, turned as it prints.
Area AreaOf(const LabelObject& o)
{
    const auto orientation = LabelLayout::ToOrientation(o.Rotation);
    const LabelPoint corner = orientation ? LabelLayout::TopLeft(o, *orientation) : LabelPoint{o.X, o.Y};
    const bool turned = o.Rotation == 90 || o.Rotation == 270;
    const int64_t w = turned ? o.Height : o.Width;
    const int64_t h = turned ? o.Width : o.Height;
    return {corner.X, corner.Y, corner.X + std::max<int64_t>(w, 1), corner.Y + std::max<int64_t>(h, 1)};
}

// A black bar along or across the label, as ^GB makes them; none for any other line.
std::optional<Area> BarOf(const LineObject& line)
{
    if (line.Style != StrokeStyle::Solid || (line.Rotation != 0 && line.Rotation != 90)) return std::nullopt;
    const int64_t half = line.Thickness / 2;
    if (line.Rotation == 0)
        return Area{line.X, line.Y - half, int64_t{line.X} + line.Width, line.Y - half + line.Thickness};
    return Area{line.X - half, line.Y, line.X - half + line.Thickness, int64_t{line.Y} + line.Width};
}

bool Crosses(const Area& a, const Area& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// What the object prints white, as areas; none for a white object of another shape.
std::optional<std::vector<Area>> WhiteAreas(const LabelObject& o)
{
    if (const auto* l = ObjectAs<LineObject>(&o); l && l->Style == StrokeStyle::Clear) {
        LineObject black = *l;
        black.Style = StrokeStyle::Solid;
        if (const auto bar = BarOf(black)) return std::vector<Area>{*bar};
        return std::nullopt;
    }
    const auto* r = ObjectAs<RectangleObject>(&o);
    if (r && r->Fill == FillStyle::Clear) return std::vector<Area>{AreaOf(*r)};
    if (r && r->Fill == FillStyle::None && r->OutlineStyle == StrokeStyle::Clear) {
        const Area a = AreaOf(*r);
        const int64_t t = r->OutlineThickness;
        return std::vector<Area>{{a.Left, a.Top, a.Right, a.Top + t},
                                 {a.Left, a.Bottom - t, a.Right, a.Bottom},
                                 {a.Left, a.Top + t, a.Left + t, a.Bottom - t},
                                 {a.Right - t, a.Top + t, a.Right, a.Bottom - t}};
    }
    const ShapeObject* shape = AsShape(&o);
    const auto* line = ObjectAs<LineObject>(&o);
    if ((shape && (shape->Fill == FillStyle::Clear || shape->OutlineStyle == StrokeStyle::Clear))
        || (line && line->Style == StrokeStyle::Clear))
        return std::nullopt;
    return std::vector<Area>{};
}

// The parts of the areas that the hole leaves.
std::vector<Area> Without(const std::vector<Area>& areas, const Area& hole)
{
    std::vector<Area> left;
    for (const Area& a : areas) {
        if (!Crosses(a, hole)) {
            left.push_back(a);
            continue;
        }
        const int64_t top = std::max(a.Top, hole.Top), bottom = std::min(a.Bottom, hole.Bottom);
        if (a.Top < top) left.push_back({a.Left, a.Top, a.Right, top});
        if (bottom < a.Bottom) left.push_back({a.Left, bottom, a.Right, a.Bottom});
        if (a.Left < hole.Left) left.push_back({a.Left, top, hole.Left, bottom});
        if (hole.Right < a.Right) left.push_back({hole.Right, top, a.Right, bottom});
    }
    return left;
}

}  // namespace

void ZplImporter::Builder::AddText(const Field& field)
{
    const QChar orientation = field.Orientation.value_or(DefaultOrientation);
    const int64_t h = std::max(field.Height.value_or(FontHeight), 1);
    // Without ^A the field takes the whole ^CF size, its width too.
    const int64_t w = std::max<int64_t>(field.Width.value_or(FontWidth), 1);
    // Without ^A the ^CF font prints.
    const QString font = field.Font ? *field.Font : KeptFont(DefaultFont);
    const std::optional<PrinterFonts::BitmapCell> cell = PrinterFonts::Bitmap(font);
    // The size a bitmap font prints is kept; one asked past its cells is said to be changed.
    bool approximated = cell && (field.Font ? field.SizeBeyondCells : DefaultSizeBeyondCells);
    QString text = field.Data ? Decode(*field.Data, field.HexIndicator) : QString();
    text.replace(QStringLiteral("\\&"), QStringLiteral("\n"));
    // The printer finds the line breaks before it looks the characters up in the national set.
    text = National(text, NationalSet);
    const QStringList lines = text.split(u'\n');
    qsizetype longest = 0;
    for (const QString& line : lines) longest = std::max(longest, line.size());

    auto t = std::make_unique<TextObject>();
    t->Name = Name(QStringLiteral("Texto"));
    t->Font = FontRef();
    t->Font.IsPrinterFont = true;
    t->Font.PrinterFontId = font;
    // Through the unit converter, so that the size gives back the same dots at every resolution.
    // Rounding may pass the largest size a label file reads back; the height is the model's largest then.
    t->Font.SizePoints = std::min(ImportNumbers::RoundEvenTenths(UnitConverter::ToUnit(Um(h), LengthUnit::Point, Dpi)),
                                  FontRef::MaxPoints);
    // The width apart from the height, as the printer takes it: a bitmap font at the multiple of
    // its cell it prints.
    const double printed = cell ? PrinterFonts::Magnification(w, cell->Width) * cell->Width : static_cast<double>(w);
    t->WidthScale = printed * 100.0 / static_cast<double>(h);
    if (t->WidthScale != t->PrintedWidthScale()) {
        t->WidthScale = t->PrintedWidthScale();
        approximated = true;
    }
    t->Alignment = field.BlockAlignment;
    t->LineSpacing = Um(field.BlockSpacing);
    t->Source = Source(field, text);

    // A block keeps its width and its lines, and wraps its words within them as the printer does.
    const bool block = field.BlockWidth > 0;
    int64_t m = 0;
    if (block) {
        m = field.BlockWidth;
        t->WrapLines = field.BlockHeight > 0 ? static_cast<int32_t>(std::max<int64_t>(field.BlockHeight / h, 1))
                                             : std::max(field.BlockLines, 1);
        t->CutsOverflow = field.BlockCuts;
    } else if (const auto drawn = Rendering::TextMeasure::DrawnWidth(*t, text, Dpi)) {
        // As wide as it is drawn, so that what follows or ends at it stands where the printer puts it.
        m = std::max(RoundEven(*drawn), 1);
    } else {
        m = std::max(RoundEven(static_cast<double>(w) * static_cast<double>(longest) * 0.6), 1);
    }
    const int64_t c = block ? t->WrapLines : static_cast<int64_t>(lines.size());
    const int64_t s = field.BlockSpacing;
    const int64_t across = h * c + s * (c - 1);
    t->Width = Um(m);
    t->Height = Um(across);

    // ^FT gives the baseline of the last line the block can hold.
    const int64_t baseline = BaselineBelowTop(h) + (c - 1) * (h + s);
    // The baseline's start seen from the top left corner of the turned box, and the way it reads:
    // the unturned box turns about it, R with the tops of the letters to the right, B to the left.
    int64_t sx = 0, sy = 0, dx = 0, dy = 0;
    switch (orientation.unicode()) {
    case u'R':
        sx = across - baseline;
        dy = m;
        break;
    case u'I':
        sx = m;
        sy = across - baseline;
        dx = -m;
        break;
    case u'B':
        sx = baseline;
        sy = m;
        dy = -m;
        break;
    default:
        sy = baseline;
        dx = m;
        break;
    }
    // ^FT gives the baseline; the object keeps its top left corner.
    int64_t x = field.Typeset ? field.X - sx : field.X;
    int64_t y = field.Typeset ? field.Y - sy : field.Y;
    // Right justified, the text ends at the origin: the box's right edge, or the baseline's end.
    if (field.RightJustified && field.Typeset) {
        x -= dx;
        y -= dy;
    } else if (field.RightJustified) {
        x -= orientation == u'R' || orientation == u'B' ? across : m;
    }
    // With nothing to follow, a baseline at the label home still puts the text on the label.
    if (field.AtHome) {
        x = std::max<int64_t>(x, HomeX);
        y = std::max<int64_t>(y, HomeY);
    }
    Place(*t, x, y, orientation);
    // A following ^FT without coordinates goes on where this baseline ends.
    LastTextEnd = {x + sx + dx, y + sy + dy};
    const TextObject& placed = *t;
    Document.Objects.emplace_back(std::move(t));
    if (approximated) Note(ImportCode::TextSizeApproximated, placed.Name);
    if (field.Reverse && !ReverseOver(placed)) Note(ImportCode::ReverseTextAlone, placed.Name);
}

bool ZplImporter::Builder::ReverseOver(const LabelObject& field)
{
    auto& objects = Document.Objects;
    const Area area = AreaOf(field);
    const size_t last = objects.size() - 1;
    // An inverse area already under it turns it white: it goes in before the first one.
    std::optional<size_t> under;
    for (size_t i = 0; i < last && !under; ++i)
        if (objects[i]->Kind() == ObjectKind::Inverse && Crosses(AreaOf(*objects[i]), area)) under = i;
    // Every black box and bar it crosses becomes inverse areas drawn after it, leaving out what
    // was drawn white on it since: that stays white, as the printer keeps it.
    std::vector<std::unique_ptr<InverseObject>> areas;
    bool lost = false;
    for (size_t i = last; i-- > 0;) {
        const LabelObject& o = *objects[i];
        std::optional<Area> black;
        if (const auto* r = ObjectAs<RectangleObject>(&o); r && r->Fill == FillStyle::Solid) black = AreaOf(*r);
        if (const auto* l = ObjectAs<LineObject>(&o)) black = BarOf(*l);
        if (!black || !Crosses(*black, area)) {
            const auto* e = ObjectAs<EllipseObject>(&o);
            lost = lost || (e && e->Fill == FillStyle::Solid && Crosses(AreaOf(*e), area));
            continue;
        }
        std::vector<Area> pieces{*black};
        // The field stays last while the boxes after this one are taken out.
        for (size_t j = i + 1; j + 1 < objects.size(); ++j) {
            const auto white = WhiteAreas(*objects[j]);
            lost = lost || (!white && Crosses(AreaOf(*objects[j]), *black));
            for (const Area& hole : white.value_or(std::vector<Area>{})) pieces = Without(pieces, hole);
        }
        if (const auto* r = ObjectAs<RectangleObject>(&o); r && r->CornerRadius > 0)
            Note(ImportCode::ReverseCornersSquared, field.Name);
        for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
            auto inverse = std::make_unique<InverseObject>();
            inverse->X = ImportNumbers::Checked32(piece->Left);
            inverse->Y = ImportNumbers::Checked32(piece->Top);
            inverse->Width = ImportNumbers::Checked32(piece->Right - piece->Left);
            inverse->Height = ImportNumbers::Checked32(piece->Bottom - piece->Top);
            areas.insert(areas.begin(), std::move(inverse));
        }
        objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(i));
        if (under && *under > i) --*under;
    }
    if (under) {
        auto moved = std::move(objects.back());
        objects.pop_back();
        objects.insert(objects.begin() + static_cast<std::ptrdiff_t>(*under), std::move(moved));
    }
    for (auto& inverse : areas) {
        inverse->Name = Name(QStringLiteral("Inverso"));
        objects.emplace_back(std::move(inverse));
    }
    // A black disc can't turn what lies on it white.
    if (lost) Note(ImportCode::ReverseNotKept, field.Name);
    return under || !areas.empty() || lost;
}

void ZplImporter::Builder::AddBox(const Field& field)
{
    const QString& a = field.CommandArgs;
    // A side left out, or narrower than the border, is as wide as the border: ^GB300,0,4 is a 4-dot rule.
    const int64_t t = std::max(Int(a, 2, 1), 1);
    const int64_t w = std::max<int64_t>(Int(a, 0, 1), t);
    const int64_t h = std::max<int64_t>(Int(a, 1, 1), t);
    const bool white = Arg(a, 3) == u"W";
    const int64_t r = std::clamp(Int(a, 4, 0), 0, 8);

    const int64_t shorter = std::min(w, h);
    if (field.Reverse) {
        const auto add = [this](int64_t x, int64_t y, int64_t aw, int64_t ah) {
            auto inverse = std::make_unique<InverseObject>();
            inverse->Name = Name(QStringLiteral("Inverso"));
            inverse->X = Um(x);
            inverse->Y = Um(y);
            inverse->Width = Um(aw);
            inverse->Height = Um(ah);
            Document.Objects.emplace_back(std::move(inverse));
        };
        const QString first = Name(QStringLiteral("Inverso"));
        if (2 * t < shorter) {
            // The printer turns over only the frame's own dots: its four sides, the corners once.
            add(field.X, field.Y, w, t);
            add(field.X, field.Y + h - t, w, t);
            add(field.X, field.Y + t, t, h - 2 * t);
            add(field.X + w - t, field.Y + t, t, h - 2 * t);
        } else {
            add(field.X, field.Y, w, h);
        }
        if (r > 0) Note(ImportCode::ReverseCornersSquared, first);
        return;
    }
    const bool upright = t >= w && t < h;
    const bool flat = t >= h && t < w;
    if (r == 0 && (upright || flat) && shorter <= std::max(8, Dpi / 25)) {
        auto line = std::make_unique<LineObject>();
        line->Name = Name(QStringLiteral("Línea"));
        // A line's thickness lies across its middle; the bar starts at its top or left edge.
        line->X = Um(field.X) + (upright ? Um(w) / 2 : 0);
        line->Y = Um(field.Y) + (upright ? 0 : Um(h) / 2);
        line->Width = Um(upright ? h : w);
        line->Height = 0;
        line->Rotation = upright ? 90 : 0;
        line->Thickness = Um(upright ? w : h);
        line->Style = white ? StrokeStyle::Clear : StrokeStyle::Solid;
        Document.Objects.emplace_back(std::move(line));
        return;
    }
    auto box = std::make_unique<RectangleObject>();
    box->Name = Name(QStringLiteral("Rectángulo"));
    box->X = Um(field.X);
    box->Y = Um(field.Y);
    box->Width = Um(w);
    box->Height = Um(h);
    if (2 * t < shorter) {
        box->Fill = FillStyle::None;
        box->OutlineStyle = white ? StrokeStyle::Clear : StrokeStyle::Solid;
    } else {
        box->Fill = white ? FillStyle::Clear : FillStyle::Solid;
        box->OutlineStyle = StrokeStyle::None;
    }
    box->OutlineThickness = Um(t);
    box->CornerRadius = Um(RoundEven(static_cast<double>(r * shorter) * 0.0625));
    Document.Objects.emplace_back(std::move(box));
}

void ZplImporter::Builder::AddEllipse(const Field& field, int32_t w, int32_t h, int32_t t, const QString& colour)
{
    auto e = std::make_unique<EllipseObject>();
    e->Name = Name(QStringLiteral("Elipse"));
    e->X = Um(field.X);
    e->Y = Um(field.Y);
    e->Width = Um(std::max(w, 1));
    e->Height = Um(std::max(h, 1));
    const bool white = colour == u"W";
    if (2 * int64_t{t} < std::min(w, h)) {
        e->Fill = FillStyle::None;
        e->OutlineStyle = white ? StrokeStyle::Clear : StrokeStyle::Solid;
    } else {
        e->Fill = white ? FillStyle::Clear : FillStyle::Solid;
        e->OutlineStyle = StrokeStyle::None;
    }
    e->OutlineThickness = Um(std::max(t, 1));
    Document.Objects.emplace_back(std::move(e));
}

void ZplImporter::Builder::AddDiagonal(const Field& field)
{
    const QString& a = field.CommandArgs;
    const int64_t w = std::max(Int(a, 0, 3), 1);
    const int64_t h = std::max(Int(a, 1, 3), 1);
    const int32_t t = Int(a, 2, 1);
    const bool white = Arg(a, 3) == u"W";
    // R or a slash (the default) leans right, L or a backslash left.
    const QString lean = Arg(a, 4);
    const bool rising = lean != u"L" && lean != u"\\";
    const double angle = std::atan2(static_cast<double>(h), static_cast<double>(w)) * 180.0 / std::numbers::pi;

    auto line = std::make_unique<LineObject>();
    line->Name = Name(QStringLiteral("Línea"));
    line->X = Um(field.X);
    line->Y = Um(rising ? field.Y + h : field.Y);
    line->Width = Um(RoundEven(std::sqrt(static_cast<double>(w * w + h * h))));
    line->Rotation = RoundEven(rising ? 360.0 - angle : angle) % 360;
    line->Thickness = Um(std::max(t, 1));
    line->Style = white ? StrokeStyle::Clear : StrokeStyle::Solid;
    Document.Objects.emplace_back(std::move(line));
}

void ZplImporter::Builder::AddGraphic(const Field& field)
{
    if (const auto graphic = ZplGraphicDecoder::DecodeGf(field.CommandArgs))
        AddImage(field, *graphic, 1, 1);
    else
        Note(ImportCode::GraphicNotDecoded, QStringLiteral("^GF"));
}

void ZplImporter::Builder::StoreGraphic(const QString& text)
{
    QStringList parts;
    qsizetype start = 0;
    for (int i = 0; i < 3; ++i) {
        const qsizetype comma = text.indexOf(u',', start);
        if (comma < 0) break;
        parts << text.mid(start, comma - start);
        start = comma + 1;
    }
    const auto perRow = parts.size() == 3 ? ImportNumbers::ParseInt32(parts[2]) : std::nullopt;
    if (!perRow || *perRow <= 0) {
        Note(ImportCode::GraphicNotDecoded, QStringLiteral("~DG"));
        return;
    }
    const int32_t total = ImportNumbers::ParseInt32(parts[1]).value_or(0);
    const auto bytes = ZplGraphicDecoder::DecodeData(QStringView(text).mid(start), total, *perRow);
    if (!bytes || bytes->isEmpty()) {
        Note(ImportCode::GraphicNotDecoded, parts[0]);
        return;
    }
    const QString key = GraphicName(parts[0]).toUpper();
    StoredGraphics.insert(key, GraphicBytes{*bytes, *perRow});
    StoredGraphicResources.remove(key);  // stored afresh: its next recall makes its new picture
}

void ZplImporter::Builder::AddStoredGraphic(const Field& field)
{
    const QString key = GraphicName(Arg(field.CommandArgs, 0));
    const auto it = StoredGraphics.constFind(key.toUpper());
    if (it == StoredGraphics.constEnd()) {
        Note(ImportCode::GraphicNotInFile, key);
        return;
    }
    const bool recalled = *field.Command != u"IM";
    const int64_t mx = recalled ? std::max(Int(field.CommandArgs, 1, 1), 1) : 1;
    const int64_t my = recalled ? std::max(Int(field.CommandArgs, 2, 1), 1) : 1;
    AddImage(field, *it, mx, my, key.toUpper());
}

void ZplImporter::Builder::AddImage(const Field& field, const GraphicBytes& graphic, int64_t mx, int64_t my,
                                    const QString& storedName)
{
    // A graphic smaller than one row is still one row high, as its picture is.
    const int32_t rows = std::max<int32_t>(static_cast<int32_t>(graphic.Bytes.size() / graphic.BytesPerRow), 1);
    // Each recall of a stored graphic shows the one picture made at its first recall.
    QString resourceId = storedName.isEmpty() ? QString() : StoredGraphicResources.value(storedName);
    if (resourceId.isEmpty()) {
        EmbeddedResource resource;
        resource.FileName =
            QStringLiteral("zpl") + QString::number(Document.Resources.size() + 1) + QStringLiteral(".png");
        resource.MediaType = QStringLiteral("image/png");
        resource.Data = ZplGraphicDecoder::ToPng(graphic.Bytes, graphic.BytesPerRow, rows);
        resourceId = resource.Id;
        if (!storedName.isEmpty()) StoredGraphicResources.insert(storedName, resourceId);
        Document.Resources.push_back(std::move(resource));
    }

    auto image = std::make_unique<ImageObject>();
    image->Name = Name(QStringLiteral("Imagen"));
    image->X = Um(field.X);
    image->Y = Um(field.Y);
    image->Width = Um(int64_t{graphic.BytesPerRow} * 8 * mx);
    image->Height = Um(rows * my);
    image->ResourceId = resourceId;
    image->Dithering = DitheringMode::Threshold;
    image->ResizeMode = ImageResizeMode::FitDesignedSize;
    Document.Objects.emplace_back(std::move(image));
}

}  // namespace TarelBarcode::Core
