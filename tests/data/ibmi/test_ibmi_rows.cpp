/*
 * Builds host replies byte by byte and checks how IbmiRows turns them into column descriptions and
 * text cells. The helpers compose: Hex makes raw bytes, Be16 and Be32 make big-endian numbers, and
 * Item wraps a payload as one parameter of a reply. The first test converts single values. The
 * other two put whole parameters behind 40 zero bytes, let Format read the columns and, in the
 * second test, hand its result to Read, which needs it to cut the rows.
 */
#include "data/ibmi/IbmiRows.h"
#include "data/ibmi/IbmiText.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Data;

namespace {

QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

IbmiField Field(int type, int length, int scale = 0, int ccsid = 37)
{
    IbmiField f;
    f.SqlType = type;
    f.Length = length;
    f.Scale = scale;
    f.Ccsid = ccsid;
    return f;
}

// Pads to eight hex digits before decoding, so the most significant byte comes first and the width
// is fixed: 6 becomes "00000006" and then 00 00 00 06.
QByteArray Be32(uint32_t v)
{
    return Hex(QByteArray::number(v, 16).rightJustified(8, '0'));
}
QByteArray Be16(uint16_t v)
{
    return Hex(QByteArray::number(v, 16).rightJustified(4, '0'));
}
// The length counts its own four bytes and the two of the code point as well as the data, so an
// item with three bytes of data says 9.
QByteArray Item(uint16_t cp, const QByteArray& data)
{
    return Be32(uint32_t(6 + data.size())) + Be16(cp) + data;
}

}  // namespace

TEST(IbmiRows, NumbersTimesAndTextsBecomeTexts)
{
    const auto e37 = *IbmiText::For(37);
    struct Case {
        const char* name;
        IbmiField field;
        QByteArray bytes;
        QString text;
    };
    // Packed bytes hold two digits each with the sign in the last half byte: 12345D is 12345,
    // negative, and scale 2 gives -123.45. Zoned numbers carry the sign in the upper half of the
    // last byte, so F1F2D3 is -123 before scaling. The prefix of a varying text is cut to the
    // bytes present: 00FF claims 255, but only two follow.
    const Case cases[] = {
        {"packed negative", Field(484, 3, 2), Hex("12345D"), QStringLiteral("-123.45")},
        {"packed zero", Field(484, 3, 0), Hex("00000C"), QStringLiteral("0")},
        {"packed negative zero", Field(484, 2, 1), Hex("000D"), QStringLiteral("0.0")},
        {"packed scale past the digits", Field(484, 1, 3), Hex("5C"), QStringLiteral("0.5")},
        {"zoned negative", Field(488, 3, 1), Hex("F1F2D3"), QStringLiteral("-12.3")},
        {"zoned small", Field(488, 3, 3), Hex("F0F0F5"), QStringLiteral("0.005")},
        {"timestamp", Field(392, 26), e37.Encode(u"2024-05-06-13.45.30.123456"), QStringLiteral("2024-05-06 13:45:30")},
        {"time", Field(388, 8), e37.Encode(u"13.45.30"), QStringLiteral("13:45:30")},
        {"date", Field(384, 10), e37.Encode(u"2024-05-06"), QStringLiteral("2024-05-06")},
        {"char keeps leading blanks", Field(452, 6), e37.Encode(u" ab   "), QStringLiteral(" ab")},
        {"varchar", Field(449, 8), Hex("0003") + e37.Encode(u"abcdef"), QStringLiteral("abc")},
        {"varchar longer than its room", Field(448, 4), Hex("00FF") + e37.Encode(u"ab"), QStringLiteral("ab")},
        {"graphic", Field(468, 4, 0, 1200), Hex("00D1004F"), QStringLiteral("ÑO")},
        {"vargraphic", Field(464, 8, 0, 13488), Hex("000200410042FFFF"), QStringLiteral("AB")},
        {"text tagged 65535 uses the server's page", Field(452, 1, 0, 65535), Hex("C1"), QStringLiteral("A")},
        {"float", Field(480, 4), Hex("3FC00000"), QStringLiteral("1.5")},
        {"double", Field(480, 8), Hex("3FB999999999999A"), QStringLiteral("0.1")},
        {"bigint", Field(492, 8), Hex("FFFFFFFFFFFFFFFE"), QStringLiteral("-2")},
        {"integer", Field(497, 4), Hex("0001E240"), QStringLiteral("123456")},
        {"smallint", Field(500, 2), Hex("FF85"), QStringLiteral("-123")},
        {"varbinary", Field(908, 6), Hex("0002ABCD0000"), QStringLiteral("ABCD")},
        {"binary", Field(912, 2), Hex("0a0b"), QStringLiteral("0A0B")},
        {"large object", Field(404, 4), Hex("00000000"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IbmiRows::Value(c.field, c.bytes, 37), c.text);
    }
    // Fixed-size values are not shortened as texts are: an integer needs four bytes and gets two.
    // Below, even the two-byte length prefix is incomplete.
    EXPECT_THROW(IbmiRows::Value(Field(496, 4), Hex("0001"), 37), std::out_of_range);
    EXPECT_THROW(IbmiRows::Value(Field(448, 4), Hex("00"), 37), std::out_of_range);
}

TEST(IbmiRows, FormatsAndRowsAreReadWithinTheReply)
{
    const auto e37 = *IbmiText::For(37);
    // 0x3812: two columns, CHAR(2) named A and INTEGER named "AÑO" tagged 37 in a 284 job.
    const QByteArray name1 = Item(0x3840, Be16(37) + e37.Encode(u"A"));
    const QByteArray name2 = Item(0x3840, Be16(37) + e37.Encode(u"AÑO"));
    // Each replace below swaps in as many bytes as it removes, so the descriptors stay 48 bytes
    // long and later offsets hold.
    QByteArray d1(48, '\0'), d2(48, '\0');
    d1.replace(2, 2, Be16(452)).replace(4, 4, Be32(2)).replace(12, 2, Be16(37));
    // Name offsets count from the start of the column's own descriptor. For the first, 96 passes
    // both descriptors; for the second, 48 passes itself and name1's 9 bytes add up to 57.
    d1.replace(32, 4, Be32(96)).replace(36, 4, Be32(uint32_t(name1.size())));
    d2.replace(2, 2, Be16(497)).replace(4, 4, Be32(4));
    d2.replace(32, 4, Be32(uint32_t(48 + name1.size()))).replace(36, 4, Be32(uint32_t(name2.size())));
    QByteArray format = QByteArray(4, '\0') + Be32(2) + QByteArray(4, '\0') + Be32(6) + d1 + d2 + name1 + name2;
    // 0x380E: three rows, indicator size 2, the second row's number null.
    QByteArray rows = QByteArray(4, '\0') + Be32(3) + Be16(2) + Be16(2) + QByteArray(4, '\0') + Be32(6);
    // Indicators for all rows stand before the row data, two bytes for each column. FFFF is the
    // fourth, so it marks the second column of the second row as null.
    rows += Hex("0000"
                "0000"
                "0000"
                "FFFF"
                "0000"
                "0000");
    // Each row takes 6 bytes, two of text and four of number. The null cell still occupies its
    // place, here with an 8 that must not show up in the result.
    rows += e37.Encode(u"x1") + Be32(7) + e37.Encode(u"x2") + Be32(8) + e37.Encode(u"x3") + Be32(9);
    const IbmiReply reply(QByteArray(40, '\0') + Item(0x3812, format) + Item(0x380E, rows));

    const auto parsed = IbmiRows::Format(reply, 284);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->Fields.size(), 2);
    EXPECT_EQ(parsed->RowSize, 6);
    EXPECT_EQ(parsed->Fields[0].Name, QStringLiteral("A"));
    EXPECT_EQ(parsed->Fields[0].SqlName, QStringLiteral("A"));
    EXPECT_EQ(parsed->Fields[1].Name, QStringLiteral("AÑO"));
    EXPECT_NE(parsed->Fields[1].SqlName, parsed->Fields[1].Name) << "decoded again with the job's page";
    EXPECT_EQ(IbmiRows::Format(reply, 37)->Fields[1].SqlName, QStringLiteral("AÑO"));

    QList<QStringList> read;
    // The limit of 2 is below the three rows sent, so x3 must stay out.
    IbmiRows::Read(reply, parsed, 284, read, 2);
    EXPECT_EQ(read, (QList<QStringList>{{"x1", "7"}, {"x2", ""}})) << "the limit holds, null is empty";

    // Hostile counts and lengths are data errors, never reads past the reply.
    struct Case {
        const char* name;
        QByteArray parameter;
    };
    QByteArray hugeCount = format;
    hugeCount.replace(4, 4, Be32(0x7FFFFFFF));
    QByteArray farName = format;
    // 16 bytes of header, 48 of the first descriptor and 32 more reach the name offset of the
    // second column.
    farName.replace(16 + 48 + 32, 4, Be32(0xFFFFFF00));
    QByteArray manyRows = rows;
    manyRows.replace(4, 4, Be32(0x40000000));
    // Products of the largest counts and sizes pass what a signed 64-bit number holds.
    QByteArray overflowingIndicators = rows;
    // 4294967295 rows times 65535 columns times 65535 bytes is about 1.8e19, above the signed
    // 64-bit limit of about 9.2e18.
    overflowingIndicators.replace(4, 4, Be32(0xFFFFFFFF)).replace(8, 2, Be16(0xFFFF)).replace(10, 2, Be16(0xFFFF));
    QByteArray overflowingRows = rows;
    // With no columns the indicators take no room, which leaves the product of row count and row
    // size to overflow.
    overflowingRows.replace(4, 4, Be32(0xFFFFFFFF)).replace(8, 2, Be16(0)).replace(16, 4, Be32(0xFFFFFFFF));
    const Case cases[] = {
        {"column count past the reply", Item(0x3812, hugeCount) + Item(0x380E, rows)},
        {"row count past the reply", Item(0x3812, format) + Item(0x380E, manyRows)},
        {"indicator size overflows", Item(0x3812, format) + Item(0x380E, overflowingIndicators)},
        {"row size overflows", Item(0x3812, format) + Item(0x380E, overflowingRows)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IbmiReply bad(QByteArray(40, '\0') + c.parameter);
        // Format and Read share one block because either may be the one that finds the bad count.
        EXPECT_THROW(
            {
                const auto f = IbmiRows::Format(bad, 37);
                QList<QStringList> out;
                IbmiRows::Read(bad, f, 37, out, 1000);
            },
            std::out_of_range);
    }
    // A name item out of reach leaves the column unnamed.
    const IbmiReply far(QByteArray(40, '\0') + Item(0x3812, farName));
    EXPECT_EQ(IbmiRows::Format(far, 37)->Fields[1].Name, QString());
}

TEST(IbmiRows, TheExtendedFormatCarriesItsNamesInline)
{
    const auto e37 = *IbmiText::For(37);
    QByteArray d(64, '\0');
    d.replace(2, 2, Be16(484)).replace(4, 4, Be32(3)).replace(8, 2, Be16(2)).replace(10, 2, Be16(5));
    // The name field runs from 34 to the end of the 64 bytes. Believing the length of 40 would
    // take in 10 bytes of the next descriptor.
    d.replace(30, 2, Be16(40)).replace(32, 2, Be16(37)).replace(34, 30, e37.Encode(QString(30, u'N')));
    QByteArray noName(64, '\0');
    noName.replace(2, 2, Be16(496)).replace(4, 4, Be32(4));
    const QByteArray data = QByteArray(4, '\0') + Be32(2) + QByteArray(4, '\0') + Be32(7) + d + noName;
    const auto format = IbmiRows::Format(IbmiReply(QByteArray(40, '\0') + Item(0x380C, data)), 37);
    ASSERT_TRUE(format);
    ASSERT_EQ(format->Fields.size(), 2);
    EXPECT_EQ(format->Fields[0].Name, QString(30, u'N')) << "a name length over 30 is taken as 30";
    EXPECT_EQ(format->Fields[0].Scale, 2);
    EXPECT_EQ(format->Fields[0].Precision, 5);
    EXPECT_EQ(format->Fields[1].Name, QString());
    EXPECT_EQ(format->RowSize, 7);
}
