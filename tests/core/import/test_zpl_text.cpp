#include "ImportSupport.h"

#include "core/languages/JobCompiler.h"
#include "core/languages/PrinterLanguages.h"
#include "core/model/LabelLayout.h"
#include "core/values/ValueResolver.h"
#include "rendering/GraphicRenderer.h"

#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

PrintJob FixedClock()
{
    PrintJobSettings s;
    s.FixedTime = QDateTime(QDate(2026, 12, 15), QTime(10, 30), QTimeZone::utc());
    return PrintJob(std::move(s));
}

const CompileOptions& Options()
{
    static const CompileOptions options{std::make_shared<TarelBarcode::Rendering::GraphicRenderer>()};
    return options;
}

int Dots(int32_t micrometres)
{
    return UnitConverter::ToDots(micrometres, 203);
}

// Where the renderer puts ink in a text's drawing: its columns and the bands of rows between blank ones.
struct Ink {
    int Left = -1;
    int Right = -1;
    std::vector<std::pair<int, int>> Bands;  // first and last row of each run of inked rows
};

Ink InkOf(const TextObject& text, const LabelDocument& document)
{
    GraphicProblem problem = GraphicProblem::None;
    const auto graphic = TarelBarcode::Rendering::GraphicRenderer().Render(
        text, document, ValueResolver::Resolve(text.Source, document, FixedClock(), 0).Text, 203, problem);
    Ink ink;
    if (!graphic) return ink;
    const MonoBitmap& b = *graphic->Bitmap;
    for (int32_t y = 0; y < b.Height(); ++y) {
        bool row = false;
        for (int32_t x = 0; x < b.Width(); ++x)
            if (b.Get(x, y)) {
                row = true;
                ink.Left = ink.Left < 0 ? x : std::min(ink.Left, x);
                ink.Right = std::max(ink.Right, x);
            }
        if (!row) continue;
        if (!ink.Bands.empty() && ink.Bands.back().second == y - 1)
            ink.Bands.back().second = y;
        else
            ink.Bands.emplace_back(y, y);
    }
    return ink;
}

// Imports the fields, compiles the label back to ZPL and imports that again: every object keeps
// its kind, place, size and data.
struct RoundTrip {
    ZplImportResult First;
    CompileResult Code;
    ZplImportResult Second;
};

RoundTrip ImportCompileImport(const QString& fields)
{
    RoundTrip trip;
    trip.First = Zpl(QStringLiteral("^XA^PW800^LL1200") + fields + QStringLiteral("^XZ"));
    trip.Code = JobCompiler::Compile(*PrinterLanguages::Find(QStringLiteral("zpl")), *trip.First.Document, FixedClock(),
                                     Options());
    trip.Second = ZplImporter::Import(trip.Code.Data, 203, QStringLiteral("Prueba"));
    const auto& a = trip.First.Document->Objects;
    const auto& b = trip.Second.Document->Objects;
    EXPECT_EQ(a.size(), b.size()) << trip.Code.Text.toStdString();
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        SCOPED_TRACE(a[i]->Name.toStdString());
        EXPECT_EQ(a[i]->Kind(), b[i]->Kind());
        EXPECT_EQ(a[i]->X, b[i]->X);
        EXPECT_EQ(a[i]->Y, b[i]->Y);
        EXPECT_EQ(a[i]->Width, b[i]->Width);
        EXPECT_EQ(a[i]->Height, b[i]->Height);
        EXPECT_EQ(a[i]->Rotation, b[i]->Rotation);
        EXPECT_EQ(FixedOf(a[i].get()), FixedOf(b[i].get()));
        const auto* ta = ObjectAs<TextObject>(a[i].get());
        const auto* tb = ObjectAs<TextObject>(b[i].get());
        if (ta && tb) {
            EXPECT_EQ(ta->WrapLines, tb->WrapLines);
            EXPECT_EQ(ta->Alignment, tb->Alignment);
            EXPECT_EQ(ta->LineSpacing, tb->LineSpacing);
            EXPECT_EQ(ta->Font.SizePoints, tb->Font.SizePoints);
            EXPECT_EQ(ta->WidthScale, tb->WidthScale);
        }
    }
    return trip;
}

}  // namespace

TEST(ZplText, ABlockWrapsItsWordsWithinItsWidthAsThePrinterDoes)
{
    struct Case {
        const char* name;
        QString field;
        QString written;  // the block as compiled back
        size_t fewest, most;  // lines as the renderer draws them
    };
    const Case cases[] = {
        {"a sentence in a block of four lines",
         "^FO50,50^A0N,30,30^FB300,4,0,L^FDTHE QUICK BROWN FOX JUMPS OVER THE LAZY DOG", "^FB300,4,0,L", 3, 3},
        {"an address block",
         "^FO20,300^A0N,28,28^FB400,4,0,L^FDJOHN SMITH\\&1234 NORTH MAIN STREET APARTMENT 56 BUILDING C\\&SPRINGFIELD",
         "^FB400,4,0,L", 4, 4},
        {"centred, with line spacing",
         "^FO10,600^A0N,20,20^FB333,6,5,C^FDONE TWO THREE FOUR FIVE SIX SEVEN EIGHT NINE TEN ELEVEN TWELVE",
         "^FB333,6,5,C", 2, 6},
        {"lines past the block print over its last", "^FO10,900^A0N,20^FB100,1^FDA\\&B\\&C", "^FB100,1,0,L", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RoundTrip trip = ImportCompileImport(c.field + QStringLiteral("^FS"));
        EXPECT_TRUE(trip.Code.Text.contains(c.written)) << trip.Code.Text.toStdString();
        EXPECT_TRUE(trip.Code.Warnings.empty());
        const auto* t = Only<TextObject>(trip.First);
        ASSERT_TRUE(t);
        const Ink ink = InkOf(*t, *trip.First.Document);
        EXPECT_GE(ink.Bands.size(), c.fewest);
        EXPECT_LE(ink.Bands.size(), c.most);
        EXPECT_LE(ink.Right, Dots(t->Width));
        if (!ink.Bands.empty()) {
            EXPECT_LE(ink.Bands.back().second, Dots(t->Height));
        }
    }
}

TEST(ZplText, AWrappingTextGoesAsADrawingWherePrinterFontsCannotWrap)
{
    const ZplImportResult r =
        Zpl("^XA^FO50,50^A0N,30,30^FB300,4,0,L^FDTHE QUICK BROWN FOX JUMPS OVER THE LAZY DOG^FS^XZ");
    const CompileResult code =
        JobCompiler::Compile(*PrinterLanguages::Find(QStringLiteral("tspl")), *r.Document, FixedClock(), Options());
    EXPECT_FALSE(code.Text.contains(QStringLiteral("TEXT "))) << code.Text.toStdString();
    EXPECT_TRUE(code.Text.contains(QStringLiteral("BITMAP "))) << code.Text.toStdString();
}

TEST(ZplText, SizesAndPlacesOfTextFields)
{
    struct Case {
        const char* name;
        QString code;
        int x, y, height;  // dots; x of -1: the text ends at 400
        int widthScale = 100;
    };
    // The scalable font's baseline lies three quarters of its height below its top.
    const Case cases[] = {
        {"a width alone gives the height", "^FO10,10^A0N,,28^FDHello", 10, 10, 28},
        {"a height alone gives the width", "^FO10,10^A0N,28^FDHello", 10, 10, 28},
        {"under ^CF a width alone keeps its height", "^CF0,40^FO10,10^A0N,,28^FDHello", 10, 10, 40, 70},
        {"^FT at 20 dots", "^FT50,80^A0N,20^FDHello", 50, 65, 20},
        {"^FT at 150 dots", "^FT50,300^A0N,150^FDHi", 50, 187, 150},
        {"^FT of a block is the baseline of its last line", "^FT50,300^A0N,20^FB300,3,4^FDA", 50, 237, 68},
        {"^FT without coordinates as the first field", "^FT^A0N,30^FDHello", 0, 0, 30},
        {"... at the label home", "^LH20,30^FT^A0N,30^FDHello", 20, 30, 30},
        {"right justified", "^FO400,50,1^A0N,30^FDHello", -1, 50, 30},
        {"right justified on its baseline", "^FT400,80,1^A0N,30^FDHello", -1, 57, 30},
        {"a right justified block", "^FO400,50,1^A0N,30^FB200,2^FDHello", 200, 50, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RoundTrip trip = ImportCompileImport(c.code + QStringLiteral("^FS"));
        const auto* t = Only<TextObject>(trip.First);
        ASSERT_TRUE(t);
        EXPECT_EQ(Dots(t->Height), c.height);
        EXPECT_EQ(t->WidthScale, c.widthScale);
        EXPECT_EQ(Dots(t->Y), c.y);
        if (c.x >= 0) {
            EXPECT_EQ(Dots(t->X), c.x);
        } else {
            EXPECT_EQ(Dots(t->X) + Dots(t->Width), 400);
        }
    }
}

TEST(ZplText, ATypesetFieldWithoutCoordinatesStartsWhereTheLastTextIsDrawnToEnd)
{
    // The two drawings stand side by side: no more than a letter's side bearings between their ink.
    const RoundTrip trip =
        ImportCompileImport(QStringLiteral("^FT50,80^A0N,30,30^FDClearance^FS^FT^A0N,30,30^FDHeight^FS"));
    const auto& objects = trip.First.Document->Objects;
    ASSERT_EQ(objects.size(), 2u);
    const auto* first = ObjectAs<TextObject>(objects[0].get());
    const auto* second = ObjectAs<TextObject>(objects[1].get());
    ASSERT_TRUE(first && second);
    const int firstEnd = Dots(first->X) + InkOf(*first, *trip.First.Document).Right;
    const int secondStart = Dots(second->X) + InkOf(*second, *trip.First.Document).Left;
    EXPECT_GT(secondStart, firstEnd);
    EXPECT_LE(secondStart - firstEnd, 6);
    EXPECT_EQ(second->Y, first->Y);
}

TEST(ZplText, ReversedFieldsStayWhiteWhereverTheyCrossBlack)
{
    struct Case {
        const char* name;
        QString code;
        std::vector<ImportCode> notes;
        bool kept = true;
    };
    // Every reversed field is drawn before an inverse area over it, and no black box hides it.
    const Case cases[] = {
        {"reverse printing of the whole label", "^LRY^FO10,10^GB200,60,60^FS^FO20,20^A0N,30^FDWHITE^FS^LRN", {}},
        {"a barcode over a filled box", "^FO10,100^GB400,160,160^FS^FO40,130^FR^BY2^BCN,80,N,N,N^FDAB12^FS", {}},
        {"one text over two boxes, one rounded",
         "^FO10,300^GB120,60,60^FS^FO130,300^GB120,60,60,B,4^FS^FO20,310^FR^A0N,30^FDACROSS BOTH BOXES^FS",
         {ImportCode::ReverseCornersSquared}},
        {"two texts over one box",
         "^FO10,400^GB400,60,60^FS^FO20,410^FR^A0N,30^FDLEFT^FS^FO250,410^FR^A0N,30^FDRIGHT^FS",
         {}},
        {"a text across a rule", "^FO10,500^GB400,4,4^FS^FO20,490^FR^A0N,30^FDRULED^FS", {}},
        {"a text on a black disc is noted",
         "^FO10,600^GC100,100^FS^FO20,630^FR^A0N,30^FDDISC^FS",
         {ImportCode::ReverseNotKept},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZplImportResult r = Zpl("^XA" + c.code + "^XZ");
        EXPECT_EQ(Codes(r.Notes), c.notes);
        const auto& objects = r.Document->Objects;
        const auto box = [](const LabelObject& o) {
            const auto corner = LabelLayout::TopLeft(o, FieldOrientation::Normal);
            return std::array<int64_t, 4>{corner.X, corner.Y, corner.X + o.Width, corner.Y + o.Height};
        };
        const auto crosses = [&](const LabelObject& a, const LabelObject& b) {
            const auto p = box(a), q = box(b);
            return p[0] < q[2] && q[0] < p[2] && p[1] < q[3] && q[1] < p[3];
        };
        int reversed = 0;
        for (size_t i = 0; i < objects.size(); ++i) {
            const LabelObject& o = *objects[i];
            EXPECT_FALSE(ObjectAs<RectangleObject>(&o) || ObjectAs<LineObject>(&o))
                << o.Name.toStdString() << " would hide what is on it";
            if (o.Kind() != ObjectKind::Text && o.Kind() != ObjectKind::Barcode) continue;
            ++reversed;
            if (!c.kept) continue;
            bool turned = false;
            for (size_t j = i + 1; j < objects.size(); ++j)
                turned = turned || (objects[j]->Kind() == ObjectKind::Inverse && crosses(*objects[j], o));
            EXPECT_TRUE(turned) << o.Name.toStdString();
        }
        EXPECT_GT(reversed, 0);
    }
}

TEST(ZplText, WhatAFieldPrintsIsWhatItsCommandsSay)
{
    struct Case {
        const char* name;
        QString code;
        QString data;
        int height, width;  // the printed cell, dots
        int lines = 1;  // of a block; 0: no block
        int rotation = 0;
        QString font = QStringLiteral("0");  // the printer font the text keeps
    };
    const Case cases[] = {
        // Only the last ^FD of a field prints.
        {"two ^FD in one field", "^FO50,50^A0N,30^FDFIRST^FDSECOND", "SECOND", 30, 30, 0},
        {"a space before a hexadecimal ^FD", "^FO50,50^A0N,30^FD ^FH_^FDX_41Y", "XAY", 30, 30, 0},
        // A bitmap font prints at whole multiples of its own matrix, one side given setting both.
        {"font D alone", "^FO50,50^ADN^FDD", "D", 18, 10, 0, 0, QStringLiteral("D")},
        {"font D given its width", "^FO50,50^AD,,18^FDD", "D", 36, 20, 0, 0, QStringLiteral("D")},
        {"font D given its height", "^FO50,50^ADN,40^FDD", "D", 36, 20, 0, 0, QStringLiteral("D")},
        {"font E given both", "^FO50,50^AEN,56,30^FDE", "E", 56, 30, 0, 0, QStringLiteral("E")},
        // Half its height is the narrowest a text is kept: twice the cell's width, as written back.
        {"font E narrower than half its height", "^FO50,50^AEN,56,15^FDE", "E", 56, 30, 0, 0, QStringLiteral("E")},
        {"font A from ^CF alone", "^CFA^FO50,50^FDA", "A", 9, 5, 0, 0, QStringLiteral("A")},
        {"font B at twice from ^CF", "^CFB,22^FO50,50^FDB", "B", 22, 14, 0, 0, QStringLiteral("B")},
        // ^TB: the block's turn, width and height; as many lines as its height holds.
        {"a text block", "^FO50,50^A0N,30^TBN,200,70^FDTHE QUICK BROWN FOX", "THE QUICK BROWN FOX", 30, 30, 2},
        {"a turned text block", "^FO50,50^A0N,30^TBR,200,95^FDTHE QUICK BROWN FOX", "THE QUICK BROWN FOX", 30, 30, 3,
         90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RoundTrip trip = ImportCompileImport(c.code + QStringLiteral("^FS"));
        const auto* t = Only<TextObject>(trip.First);
        ASSERT_TRUE(t);
        EXPECT_EQ(FixedOf(t), c.data);
        EXPECT_EQ(t->Rotation, c.rotation);
        EXPECT_EQ(Dots(t->Height), c.height * std::max(c.lines, 1));
        EXPECT_EQ(t->WidthScale, std::clamp(static_cast<int>(std::nearbyint(c.width * 100.0 / c.height)), 50, 200));
        EXPECT_EQ(t->WrapLines, c.lines);
        if (c.lines > 0) {
            EXPECT_EQ(Dots(t->Width), 200);
        }
        EXPECT_EQ(t->Font.PrinterFontId, c.font);
        EXPECT_EQ(NoteOf(trip.First, ImportCode::BitmapFontsScaled), nullptr);
    }
}
