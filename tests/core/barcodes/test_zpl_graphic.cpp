/*
 * Checks how a MonoBitmap is written as a ZPL ^GF field in compressed hex. The tests climb from
 * the repeat letters through a single row to a whole bitmap with its header, each level built from
 * the one before. The last test asks for large fields in a changing order, where text kept for one
 * bitmap must not be handed out for another.
 */
#include "core/barcodes/ZplGraphics.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;

namespace {

// Bytes are copied one after another without padding, so each row must hold exactly one bitmap
// line: 3 bytes for a width of 20.
MonoBitmap WithRows(int32_t width, const std::vector<std::vector<uint8_t>>& rows)
{
    MonoBitmap bitmap(width, static_cast<int32_t>(rows.size()));
    size_t i = 0;
    for (const auto& row : rows)
        for (uint8_t byte : row) bitmap.Data()[i++] = byte;
    return bitmap;
}

}  // namespace

TEST(ZplGraphics, RepeatCodeSpellsRunsThroughTheLargestLettersFirst)
{
    struct Case {
        int32_t count;
        const char* code;
    };
    // The letters add up: G to Y are 1 to 19, g to z are 20 to 400 in steps of 20. So 45 is h (40)
    // and K (5), and 801 is z twice and G.
    const Case cases[] = {
        {2, "H"}, {19, "Y"}, {20, "g"}, {45, "hK"}, {380, "y"}, {399, "yY"}, {400, "z"}, {420, "zg"}, {801, "zzG"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZplGraphics::RepeatCode(c.count), QString::fromLatin1(c.code)) << c.count;
}

TEST(ZplGraphics, CompressRowTrimsTrailingFillAndWritesRuns)
{
    struct Case {
        const char* name;
        QString row;
        const char* compressed;
    };
    // Trailing zeros, even a single one, become a comma, while trailing F digits are written as a
    // run: FFFF0000 gives JF for the four F, then the comma.
    const Case cases[] = {
        {"ones then zeros", "FFFF0000", "JF,"},
        {"all ones, spelled out", "FFFF", "JF"},
        {"trailing ones, spelled out", "0FFF", "0IF"},
        {"zero, ones, zero", "0FF0", "0HF,"},
        {"all zeros", "0000", ","},
        {"zeros win over ones at the end", "F0F0", "F0F,"},
        {"no fill and no runs", "A5A5", "A5A5"},
        {"run inside a row", "1AAAB7", "1IAB7"},
        {"run of 45", QString(45, QLatin1Char('C')) + "1", "hKC1"},
        {"run of 420 before the fill", QString(420, QLatin1Char('E')) + "00", "zgE,"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZplGraphics::CompressRow(c.row), QString::fromLatin1(c.compressed)) << c.name;
}

TEST(ZplGraphics, GraphicFieldOfAWhiteBitmapIsOneCommaThenRepeats)
{
    // Two rows of 2 bytes make the total of 4. The last comma is the empty first row, and the
    // colon repeats it.
    EXPECT_EQ(ZplGraphics::GraphicField(MonoBitmap(16, 2)), QStringLiteral("^GFA,4,4,2,,:"));
}

TEST(ZplGraphics, OnlyARowEqualToTheOneBeforeItRepeats)
{
    // Twenty dots take 3 bytes, so FFFFF0 is five F (KF) and a comma. The fourth row equals the
    // second but not the third, so it is written out again.
    const auto bitmap = WithRows(20, {{0xFF, 0xFF, 0xF0}, {0xFF, 0xFF, 0xF0}, {0x0F, 0x00, 0x00}, {0xFF, 0xFF, 0xF0}});
    EXPECT_EQ(ZplGraphics::Compress(bitmap), QStringLiteral("KF,:0F,KF,"));
    EXPECT_EQ(ZplGraphics::GraphicField(bitmap), QStringLiteral("^GFA,12,12,3,KF,:0F,KF,"));
}

// Large fields are kept for reuse; a bitmap one dot apart, or of the same bytes in another shape,
// must still get its own.
TEST(ZplGraphics, AFieldWrittenAgainFollowsItsBitmap)
{
    MonoBitmap wide(400, 100);
    // Each row starts 50 * 37 mod 251 = 93 further on in the pattern than the row above, so no
    // neighbouring rows of wide are equal.
    for (size_t i = 0; i < wide.Data().size(); ++i) wide.Data()[i] = static_cast<uint8_t>(i * 37 % 251);
    MonoBitmap dot = wide;
    dot.Set(399, 99, !dot.Get(399, 99));
    MonoBitmap narrow(200, 200);
    // 50 bytes by 100 rows and 25 by 200 are both 5000, so in the header just the bytes per row
    // differ.
    narrow.Data() = wide.Data();

    struct Case {
        const char* name;
        const MonoBitmap* bitmap;
    };
    const Case cases[] = {{"first", &wide},
                          {"one dot apart", &dot},
                          {"first again", &wide},
                          {"same bytes, other shape", &narrow},
                          {"one dot apart again", &dot}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MonoBitmap& b = *c.bitmap;
        const QString total = QString::number(b.Data().size());
        EXPECT_EQ(ZplGraphics::GraphicField(b),
                  QStringLiteral("^GFA,") + total + u',' + total + u',' + QString::number(b.BytesPerRow()) + u','
                      + ZplGraphics::Compress(b));
    }
}
