#include "ImportSupport.h"

#include "import/LineImporter.h"

#include <QImage>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

TEST(LineImporter, SplitKeepsQuotedCommasAndEscapes)
{
    struct Case {
        const char* name;
        QString text;
        QStringList tokens;
    };
    const Case cases[] = {
        {"a quoted comma", "10,20,\"A,B\"", {"10", "20", "A,B"}},
        {"blanks at the edges of quotes are lost", "1, \" padded \" ", {"1", "padded"}},
        {"empty text", "", {""}},
        {"two commas in a row", "1,,2", {"1", "", "2"}},
        {"an escaped quote stays", "\"say \\\"hi\\\"\"", {"say \\\"hi\\\""}},
        {"a bracketed escape stays whole", "\"a\\[\",\"]b\"", {"a\\[\",\"]b"}},
        {"a backslash outside quotes is kept", "a\\,b", {"a\\", "b"}},
        {"a backslash at the very end", "\"ab\\", {"ab\\"}},
    };
    for (const Case& c : cases) EXPECT_EQ(LineImporter::Split(c.text), c.tokens) << c.name;
    EXPECT_EQ(LineImporter::Split("a,b", [](const QString& s) { return s.toUpper(); }), (QStringList{"A", "B"}));
}

TEST(LineImporter, NumbersRoundHalfToEven)
{
    const QStringList t{"7.5", "6.5", "-3", "12a", " 4 ", "1e2", "NaN", "inf", "99999999999"};
    struct Case {
        qsizetype index;
        int32_t expected;
    };
    const Case cases[] = {{0, 8},   {1, 6},  {2, -3}, {3, -1},         {4, 4},
                          {5, 100}, {6, -1}, {7, -1}, {8, 2147483647}, {9, -1}};
    for (const Case& c : cases) EXPECT_EQ(LineImporter::Int(t, c.index, -1), c.expected) << c.index;
}

TEST(LineImporter, ReaderTakesBinaryDataByItsCount)
{
    const QString text = QString::fromLatin1("HEAD 1,2,\n\nxyz\r\nnext\r\r\nlast");
    LineImporter::Reader r(text);
    const auto [header, data] = r.Binary(5, 2, [](const QString&) { return int64_t{6}; });
    EXPECT_EQ(header, QStringLiteral("1,2,"));
    EXPECT_EQ(data, QByteArray("\n\nxyz\r"));
    EXPECT_EQ(r.NextLine(), QStringLiteral("next"));
    EXPECT_EQ(r.NextLine(), QStringLiteral("last"));
    EXPECT_TRUE(r.AtEnd());

    LineImporter::Reader shortData(QStringLiteral("1,2,ab"));
    EXPECT_EQ(shortData.Binary(0, 2, [](const QString&) { return int64_t{1} << 40; }).second, QByteArray("ab"));
    LineImporter::Reader negative(QStringLiteral("1,2,ab"));
    EXPECT_TRUE(negative.Binary(0, 2, [](const QString&) { return int64_t{-4}; }).second.isEmpty());
}

TEST(LineImporter, MakersConvertDotsAndKeepTheirDefaults)
{
    LineImporter li(203, QStringLiteral("tspl"));
    li.AddText(100, 50, 0, 2.0, 300, QStringLiteral("A"), false, TextAlignment::Center);
    li.AddBox(QStringLiteral("Rectangulo"), 0, 0, 100, 3, 9, true, 0);
    li.AddBox(QStringLiteral("Rectangulo"), 0, 0, 0, 10, 2, false, 4);
    li.AddLine(0, 0, 0, 100, 2);
    li.AddLine(100, 0, 0, 0, 0);
    const auto& o = li.Document.Objects;
    ASSERT_EQ(o.size(), 5u);
    const auto* text = ObjectAs<TextObject>(o[0].get());
    EXPECT_EQ(text->X, 12500);
    EXPECT_EQ(text->Y, 6250);
    EXPECT_EQ(text->Name, QStringLiteral("Texto1"));
    EXPECT_EQ(text->Font.SizePoints, 4.0);
    EXPECT_EQ(text->WidthScale, 300);
    EXPECT_EQ(text->Anchor, AnchorPoint::TopCenter);
    const auto* filled = ObjectAs<RectangleObject>(o[1].get());
    EXPECT_EQ(filled->Name, QStringLiteral("Rectangulo2"));
    EXPECT_EQ(filled->OutlineThickness, Um(3));
    EXPECT_EQ(filled->Fill, FillStyle::Solid);
    const auto* hollow = ObjectAs<RectangleObject>(o[2].get());
    EXPECT_EQ(hollow->Width, Um(1));
    EXPECT_EQ(hollow->OutlineThickness, Um(2));
    EXPECT_EQ(hollow->CornerRadius, Um(4));
    const auto* down = ObjectAs<LineObject>(o[3].get());
    EXPECT_EQ(down->Width, Um(100));
    EXPECT_EQ(down->Rotation, 90);
    const auto* back = ObjectAs<LineObject>(o[4].get());
    EXPECT_EQ(back->Rotation, 180);
    EXPECT_EQ(back->Thickness, Um(1));
    EXPECT_EQ(back->Name, QStringLiteral("Linea5"));
}

TEST(LineImporter, BitmapsNeedTheirWholeDataAndStayWithinTheCaps)
{
    struct Case {
        const char* name;
        int64_t perRow, rows;
        qsizetype bytes;
        bool image;
    };
    const Case cases[] = {
        {"two by three with five bytes", 2, 3, 5, false},
        {"two by three with seven bytes", 2, 3, 7, true},
        {"no rows", 2, 0, 4, false},
        {"a row past the cap", 8193, 1, 8193, false},
        {"rows past the cap", 1, 65536, 65536, false},
        {"a size past 32 bits", 65536, 65536, 16, false},
    };
    for (const Case& c : cases) {
        LineImporter li(203, QStringLiteral("epl"));
        li.AddBitmap(0, 0, c.perRow, c.rows, QByteArray(c.bytes, '\x0F'), true);
        ZplImportResult r = li.Finish(QStringLiteral("x"), true, ImportCode::ErrNotEpl);
        ASSERT_EQ(r.Document->Objects.size(), c.image ? 1u : 0u) << c.name;
        if (!c.image) {
            EXPECT_EQ(r.Notes, (std::vector<ImportNote>{{ImportCode::GraphicNotDecoded, QStringLiteral("BITMAP")}}))
                << c.name;
            continue;
        }
        EXPECT_EQ(r.Document->Resources[0].FileName, QStringLiteral("epl1.png"));
        const QImage png = QImage::fromData(r.Document->Resources[0].Data, "PNG");
        ASSERT_EQ(png.size(), QSize(16, 3)) << c.name;
        // Inverted: the 0 bits of the data are black.
        EXPECT_EQ(qGray(png.pixel(0, 0)), 0);
        EXPECT_EQ(qGray(png.pixel(7, 2)), 255);
    }
}

TEST(LineImporter, FinishSizesTheLabelAndAddsTheSummaryNotes)
{
    LineImporter empty(203, QStringLiteral("tspl"));
    ZplImportResult r = empty.Finish(QStringLiteral("Vacía"), true, ImportCode::ErrNotTspl);
    EXPECT_EQ(r.Document->Setup.Width, Um(200));
    EXPECT_EQ(r.Document->Setup.Height, Um(100));
    EXPECT_EQ(r.Error, (ImportNote{ImportCode::ErrEmpty, std::nullopt}));
    EXPECT_EQ(r.Formats, 1);
    EXPECT_EQ(r.Document->Printer.LanguageId, QStringLiteral("tspl"));

    LineImporter li(203, QStringLiteral("epl"));
    li.AddText(400, 10, 0, 10, 100, QStringLiteral("A"), false, TextAlignment::Left);
    li.IgnoredCommands = {"b", "REM", "REM", "A"};
    li.Formats = 3;
    r = li.Finish(QStringLiteral("x"), false, ImportCode::ErrNotEpl);
    EXPECT_EQ(r.Document->Setup.Width, Um(408));
    EXPECT_EQ(r.Error, (ImportNote{ImportCode::ErrNotEpl, std::nullopt}));
    EXPECT_EQ(r.Formats, 3);
    EXPECT_EQ(r.Notes,
              (std::vector<ImportNote>{{ImportCode::CommandsIgnored, QStringLiteral("A REM b")},
                                       {ImportCode::OnlyFirstFormat, QStringLiteral("3")}}));
}
