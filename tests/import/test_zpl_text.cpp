#include "ImportSupport.h"

#include "core/editing/LabelValidator.h"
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
            EXPECT_EQ(ta->CutsOverflow, tb->CutsOverflow);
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
        bool overflows = false;  // the text needs more lines than the block's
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
        {"lines past the block print over its last", "^FO10,900^A0N,20^FB100,1^FDA\\&B\\&C", "^FB100,1,0,L", 1, 1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RoundTrip trip = ImportCompileImport(c.field + QStringLiteral("^FS"));
        EXPECT_TRUE(trip.Code.Text.contains(c.written)) << trip.Code.Text.toStdString();
        const auto* t = Only<TextObject>(trip.First);
        ASSERT_TRUE(t);
        EXPECT_EQ(trip.Code.Warnings.size(), c.overflows ? 1u : 0u);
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
        {"one text over three boxes",
         "^FO10,800^GB100,60,60^FS^FO110,800^GB100,60,60^FS^FO210,800^GB100,60,60^FS^FO20,810^FR^A0N,30^FDACROSS THREE "
         "BOXES^FS",
         {}},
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
        // The width's multiple is apart from the height's.
        {"font E narrower than half its height", "^FO50,50^AEN,56,15^FDE", "E", 56, 15, 0, 0, QStringLiteral("E")},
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
        EXPECT_DOUBLE_EQ(t->WidthScale, c.width * 100.0 / c.height);
        EXPECT_EQ(t->WrapLines, c.lines);
        if (c.lines > 0) {
            EXPECT_EQ(Dots(t->Width), 200);
        }
        EXPECT_EQ(t->Font.PrinterFontId, c.font);
        EXPECT_EQ(NoteOf(trip.First, ImportCode::BitmapFontsScaled), nullptr);
    }
}

namespace {

// The runs of inked columns (across x) or rows of a graphic, in label dots.
std::vector<std::pair<int, int>> InkRuns(const RenderedGraphic& g, const LabelObject& o, bool acrossX)
{
    const MonoBitmap& b = *g.Bitmap;
    const int start = acrossX ? Dots(o.X) + g.OffsetX : Dots(o.Y) + g.OffsetY;
    std::vector<std::pair<int, int>> runs;
    for (int32_t i = 0; i < (acrossX ? b.Width() : b.Height()); ++i) {
        bool inked = false;
        for (int32_t j = 0; j < (acrossX ? b.Height() : b.Width()) && !inked; ++j)
            inked = acrossX ? b.Get(i, j) : b.Get(j, i);
        if (!inked) continue;
        if (!runs.empty() && runs.back().second == start + i - 1)
            runs.back().second = start + i;
        else
            runs.emplace_back(start + i, start + i);
    }
    return runs;
}

std::optional<RenderedGraphic> Drawn(const TextObject& t, const LabelDocument& d)
{
    GraphicProblem problem = GraphicProblem::None;
    return Options().Renderer->Render(t, d, FixedOf(&t), 203, problem);
}

}  // namespace

// Each line of a block, of capitals only, is inked from the top of its capitals, three quarters of
// a line above its baseline, down to the baseline; the written code says where both lie: ^FO the
// top of the first line, ^FT the baseline of the last. Turned R and I, the block is written with
// ^FT, which every reader lays out alike; its lines stand where the preview draws them, also in
// a box taller than its lines.
TEST(ZplText, TheLinesOfABlockPrintWhereThePreviewDrawsThem)
{
    struct Case {
        const char* name;
        int rotation;
        const char* origin;  // the command the block is placed by
    };
    const Case cases[] = {
        {"upright", 0, "^FO"},
        {"turned right", 90, "^FT"},
        {"upside down", 180, "^FT"},
        {"turned left", 270, "^FO"},
    };
    const int h = 30, spacing = 6;
    for (const bool imported : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (imported ? ", imported" : ", designed"));
            LabelDocument d;
            d.Setup.Width = Um(800);
            d.Setup.Height = Um(1200);
            TextObject* t = nullptr;
            ZplImportResult source;
            if (imported) {
                const QString letter = QStringLiteral("NRIB").at(c.rotation / 90);
                source = Zpl(
                    QStringLiteral("^XA^PW800^LL1200^FO300,400^A0%1,30,30^FB240,3,6,L^FDHELLO\\&WORLD\\&AGAIN^FS^XZ")
                        .arg(letter));
                d = *source.Document;
                t = d.Objects.empty() ? nullptr : ObjectAs<TextObject>(d.Objects.front().get());
                ASSERT_TRUE(t);
            } else {
                auto owned = std::make_unique<TextObject>();
                TextObject& made = *owned;
                made.Name = QStringLiteral("Bloque");
                made.X = Um(300);
                made.Y = Um(400);
                made.Width = Um(240);
                made.Height = Um(150);  // 48 dots more than its lines
                made.Font.IsPrinterFont = true;
                made.Font.PrinterFontId = QStringLiteral("0");
                made.Font.SizePoints = 10.63;  // 30 dots
                made.LineSpacing = Um(spacing);
                made.Source = ValueSource::Fixed(QStringLiteral("HELLO\nWORLD\nAGAIN"));
                made.Rotation = c.rotation;
                t = &made;
                d.Objects.emplace_back(std::move(owned));
            }
            const CompileResult code =
                JobCompiler::Compile(*PrinterLanguages::Find(QStringLiteral("zpl")), d, FixedClock(), Options());
            const qsizetype at = code.Text.indexOf(QStringLiteral("^A0"));
            ASSERT_GE(at, 10) << code.Text.toStdString();
            const qsizetype from = code.Text.lastIndexOf(u'^', at - 1);
            ASSERT_EQ(code.Text.mid(from, 3), QString::fromLatin1(c.origin)) << code.Text.toStdString();
            const QStringList xy = code.Text.mid(from + 3, at - from - 3).split(u',');
            ASSERT_EQ(xy.size(), 2);
            const bool acrossX = c.rotation == 90 || c.rotation == 270;
            const int written = (acrossX ? xy[0] : xy[1]).toInt();
            const auto graphic = Drawn(*t, d);
            ASSERT_TRUE(graphic);
            const auto runs = InkRuns(*graphic, *t, acrossX);
            ASSERT_EQ(runs.size(), 3u);
            // Across the lines, in growing label dots, each run of ink is one line, its baseline a
            // line and its spacing past the one before: under ^FO the first line's capitals top at
            // the origin and its baseline is three quarters of a line further, under ^FT the
            // baseline is at the origin. The capitals reach from the baseline to their top.
            const bool typeset = c.origin == std::string("^FT");
            for (size_t k = 0; k < runs.size(); ++k) {
                const int baseline = written + static_cast<int>(k) * (h + spacing) + (typeset ? 0 : h * 3 / 4);
                EXPECT_NEAR(typeset ? runs[k].first : runs[k].second, baseline, 2) << "line " << k << "\n"
                                                                                   << code.Text.toStdString();
                EXPECT_NEAR(runs[k].second - runs[k].first, h * 0.7, h * 0.1) << "line " << k;
            }
        }
}

// A block holds the lines it says. ^FB prints the lines past its last over it, and the preview
// draws them there; ^TB leaves them out, is written back as ^TB and previewed without them. Either
// way the label check and the compile say that the text needs more lines than the block has.
TEST(ZplText, ABlockThatCannotHoldItsTextPrintsAsThePrinterDoesAndSaysSo)
{
    const QString words = QStringLiteral("ONE TWO THREE FOUR FIVE SIX SEVEN");
    struct Case {
        const char* name;
        QString field;
        QString written;
        bool cuts;
    };
    const Case cases[] = {
        {"^FB prints the rest over its last line", "^FO50,50^A0N,30,30^FB200,2,0,L^FD" + words, "^FB200,2,0,L", false},
        {"^TB leaves the rest out", "^FO50,50^A0N,30,30^TBN,200,60^FD" + words, "^TBN,200,60", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RoundTrip trip = ImportCompileImport(c.field + QStringLiteral("^FS"));
        EXPECT_TRUE(trip.Code.Text.contains(c.written)) << trip.Code.Text.toStdString();
        EXPECT_EQ(trip.Code.Text.contains(QStringLiteral("^FB")), !c.cuts) << trip.Code.Text.toStdString();
        const auto* t = Only<TextObject>(trip.First);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->CutsOverflow, c.cuts);

        const QStringList lines = Options().Renderer->Lines(*t, words, 203);
        ASSERT_GT(lines.size(), 2) << "the words need more lines than the block has";
        const PrintWarning overflow =
            PrintWarning::Of(WarningCode::TextOverflowsBlock, t->Name, QString::number(lines.size()));
        EXPECT_EQ(trip.Code.Warnings, std::vector{overflow});
        EXPECT_EQ(LabelValidator::Validate(*trip.First.Document, 203, Options().Renderer.get()), std::vector{overflow});

        // The same block given only its first two lines: the cut block draws just them, the other
        // one more, on the same two lines.
        LabelDocument held = *trip.First.Document;
        auto* two = ObjectAs<TextObject>(held.Objects.front().get());
        two->Source = ValueSource::Fixed(lines[0] + u' ' + lines[1]);
        EXPECT_TRUE(LabelValidator::Validate(held, 203, Options().Renderer.get()).empty());
        const auto whole = Drawn(*t, *trip.First.Document);
        const auto fitting = Drawn(*two, held);
        ASSERT_TRUE(whole && fitting);
        EXPECT_EQ(*whole->Bitmap == *fitting->Bitmap, c.cuts);
        EXPECT_EQ(InkOf(*t, *trip.First.Document).Bands.size(), 2u);

        // ^TB can't centre: a centred block that cuts is written cut.
        LabelDocument centred = *trip.First.Document;
        ObjectAs<TextObject>(centred.Objects.front().get())->Alignment = TextAlignment::Center;
        const CompileResult code =
            JobCompiler::Compile(*PrinterLanguages::Find(QStringLiteral("zpl")), centred, FixedClock(), Options());
        const QString block = QStringLiteral("^FB200,2,0,C^FD");
        EXPECT_TRUE(code.Text.contains(block + (c.cuts ? lines[0] + QStringLiteral("\\&") + lines[1] : words) + u'^'))
            << code.Text.toStdString();

        // Nor space its lines: a spaced block that cuts is written cut.
        LabelDocument spaced = *trip.First.Document;
        ObjectAs<TextObject>(spaced.Objects.front().get())->LineSpacing = Um(10);
        const CompileResult apart =
            JobCompiler::Compile(*PrinterLanguages::Find(QStringLiteral("zpl")), spaced, FixedClock(), Options());
        EXPECT_FALSE(apart.Text.contains(QStringLiteral("^TB"))) << apart.Text.toStdString();
        EXPECT_TRUE(apart.Text.contains(QStringLiteral("^FB200,2,10,L^FD")
                                        + (c.cuts ? lines[0] + QStringLiteral("\\&") + lines[1] : words) + u'^'))
            << apart.Text.toStdString();
    }
}
