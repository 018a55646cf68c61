/*
 * Checks the exact text and bytes that DplCompiler produces for small label documents. A test
 * builds a LabelDocument, compiles it with the one shared const compiler and compares the result
 * with CR-terminated records; Fields first cuts away the job frame, so that a table row lists only
 * its own field records. FakeRenderer supplies a fixed block wherever the compiler falls back to a
 * drawing, which shows whether an object went out as a native record or as a graphic. The last
 * test checks the structure of the records instead, with control characters in the values.
 */
#include "ZplTestSupport.h"

#include "core/languages/DplCompiler.h"
#include "core/languages/PrinterLanguages.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

const DplCompiler dpl;

QString Records(std::initializer_list<const char*> records)
{
    QString s;
    for (const char* r : records) s += QString::fromUtf8(r) + u'\r';
    return s;
}

// The field records of one label: between "D11" and the Q record.
QString Fields(const QString& text)
{
    const QString mark = QStringLiteral("D11\r");
    const auto from = text.indexOf(mark);
    const auto to = text.lastIndexOf(QStringLiteral("\rQ"));
    // Text without the expected frame comes back whole, so a failed comparison shows what was
    // compiled.
    if (from < 0 || to < 0) return text;
    // The + 1 keeps the CR that ends the last field. With no fields that CR belongs to D11 itself
    // and the length is 0; without the + 1 it would be -1, which mid takes as everything up to the
    // end.
    return text.mid(from + mark.size(), to + 1 - from - mark.size());
}

// The 8 x 2 block of the fake renderer at 8, 16 on a 400-dot label.
const QString graphic = Records({"1X1100004780010l00100002"});

}  // namespace

TEST(Dpl, LabelFrameInBytes)
{
    LabelDocument d;
    const auto r = dpl.Compile(d, Job());
    EXPECT_EQ(r.Text, QStringLiteral("<STX>") + Records({"L", "m", "D11", "Q0001", "E"}));
    EXPECT_EQ(r.Data, QByteArray("\x02L\rm\rD11\rQ0001\rE\r"));
    EXPECT_EQ(PrinterLanguages::Find(QStringLiteral("DPL")), PrinterLanguages::All().at(6));

    d.PrintDefaults.Darkness = 7;
    EXPECT_EQ(dpl.Compile(d, Job()).Text, QStringLiteral("<STX>") + Records({"L", "m", "D11", "H07", "Q0001", "E"}));

    // Q takes four digits: 12000 labels are two passes.
    d.PrintDefaults.Darkness.reset();
    const auto big = dpl.Compile(d, Quantity(12000));
    // 9999 + 2001 = 12000, and each pass repeats the complete label from STX to E.
    const QString pass = QStringLiteral("<STX>") + Records({"L", "m", "D11"});
    EXPECT_EQ(big.Text, pass + Records({"Q9999", "E"}) + pass + Records({"Q2001", "E"}));
}

TEST(Dpl, Numbers)
{
    struct Case {
        int64_t n;
        char expected;
    };
    // Below 1 the result is 1. After 9 the letters carry on the count, so 10 is A and 23 is N; 24
    // is O, and larger values stay there.
    const Case multipliers[] = {{0, '1'}, {1, '1'}, {9, '9'}, {10, 'A'}, {23, 'N'}, {24, 'O'}, {30, 'O'}};
    for (const auto& c : multipliers) EXPECT_EQ(DplCompiler::Multiplier(c.n), QChar::fromLatin1(c.expected)) << c.n;
    // D clamps before it pads, so the result keeps its width: a fifth digit or a minus sign would
    // shift the columns after it in a record.
    EXPECT_EQ(DplCompiler::D(12000, 4), QStringLiteral("9999"));
    EXPECT_EQ(DplCompiler::D(-5, 3), QStringLiteral("000"));
    EXPECT_EQ(DplCompiler::D(42, 4), QStringLiteral("0042"));
}

TEST(Dpl, Fields)
{
    struct Case {
        const char* name;
        std::function<void(LabelDocument&)> add;
        QString fields;
    };
    // The returned closure copies what it needs, because it runs from the table after this call
    // has ended. An empty set is skipped, since calling an empty std::function throws.
    const auto barcode = [](Symbology s, const char* value, std::function<void(BarcodeObject&)> set = {}) {
        return [=](LabelDocument& d) {
            // 10 mm is 80 dots or 100 tenths. The bottom edge at 16 + 80 = 96 dots is 304 from the
            // label's bottom, which gives the 100 and the row 0380 in 1e6210003800010x.
            auto& b = Add<BarcodeObject>(d, 1000, 2000, 30000, 10000);
            b.Symbology = s;
            b.Source = ValueSource::Fixed(QString::fromUtf8(value));
            if (set) set(b);
        };
    };
    const auto hidden = [](BarcodeObject& b) { b.HumanReadable = HumanReadableOptions{HumanReadablePosition::None}; };
    // At 1 mm, 2 mm: 8, 16 dots, x = 10 tenths. A 400-dot label: y = 384 is row 0020.
    const Case cases[] = {
        {"a solid box 80 dots wide is 100 tenths, its bottom at row 20",
         [](LabelDocument& d) {
             auto& r = Add<RectangleObject>(d, 1000, 43000, 10000, 5000);
             r.Fill = FillStyle::Solid;
             r.OutlineStyle = StrokeStyle::None;
         },
         Records({"1X1100000200010l01000050"})},
        {"an outline is four bars", [](LabelDocument& d) { Add<RectangleObject>(d, 1000, 43000, 10000, 5000); },
         Records({"1X1100000650010l01000005", "1X1100000200010l01000005", "1X1100000200010l00050050",
                  "1X1100000200105l00050050"})},
        {"text rows count from the bottom of each line",
         [](LabelDocument& d) {
             // The first line ends 16 + 28 = 44 dots from the top; the other 356 dots are 445
             // tenths. The second ends at 72 dots, hence 0410. P015 is 150 % of P010.
             auto& t = Add<TextObject>(d, 1000, 2000, 30000, 10000);
             t.Source = ValueSource::Fixed(QStringLiteral("a\r\nb\x7f"));
             t.WidthScale = 150;
         },
         Records({"1911S0104450010P010P015a", "1911S0104100010P010P015b\x7f"})},
        {"centred text is a graphic",
         [](LabelDocument& d) { Add<TextObject>(d, 1000, 2000, 30000, 10000).Alignment = TextAlignment::Center; },
         graphic},
        {"Code 128 without text is lower case", barcode(Symbology::Code128, "x", hidden),
         Records({"1e6210003800010x"})},
        {"Code 128 with text is upper case", barcode(Symbology::Code128, "x"), Records({"1E6210003800010x"})},
        {"interleaved 2 of 5 prints natively", barcode(Symbology::Interleaved2Of5, "1234", hidden),
         Records({"1d6210003800010012348"})},
        {"ITF-14 is a graphic", barcode(Symbology::Itf14, "1234567890123", hidden), graphic},
        {"QR Code ends with two CRs, its row the bottom of the drawn symbol", barcode(Symbology::QrCode, "hello"),
         Records({"1W1d2200004280010hello", ""})},
        {"a CR in the data goes in the drawing", barcode(Symbology::QrCode, "hel\rlo"), graphic},
    };
    // The fake block ends at 18 dots, 382 from the bottom. That is 477.5 tenths, written 0478,
    // while its height of 2.5 is written 0002: both halves go to the even number.
    const CompileOptions options{std::make_shared<FakeRenderer>()};
    for (const auto& c : cases) {
        LabelDocument d;
        c.add(d);
        const auto r = dpl.Compile(d, Job(), options);
        EXPECT_EQ(Fields(r.Text).toStdString(), c.fields.toStdString()) << c.name;
        EXPECT_FALSE(r.HasErrors()) << c.name;
    }

    LabelDocument d;
    Add<InverseObject>(d, 1000, 2000, 10000, 5000);
    const auto r = dpl.Compile(d, Job(), options);
    EXPECT_EQ(Fields(r.Text), QString());
    ASSERT_TRUE(Has(r, WarningCode::ObjectNotSupportedYet));
    EXPECT_EQ(r.Warnings[0].Argument, QStringLiteral("DPL (Datamax/Honeywell)"));
}

// Values a data row or a keyboard could carry never end a record or start another one.
TEST(Dpl, HostileValuesStayInTheirRecord)
{
    const QString hostile[] = {QStringLiteral("a\rQ9999\rE\r") + QChar(0x02) + QStringLiteral("L"),
                               QStringLiteral("x\n1X1100000000000l08000400"),
                               QString(QChar(0x1B)) + QStringLiteral("!R") + QChar(0x00), QStringLiteral("~JA^XZ\\\"")};
    // Only the start of a record is matched, as the data after it is free. There is no 1X
    // alternative, so a bar record taken from the second value would fail.
    const QRegularExpression record(
        QStringLiteral("^(L|m|D11|1911S01\\d{8}P\\d{3}P\\d{3}|1[Ee]\\w\\w\\d{11}|1W1d\\w\\w000\\d{8}|Q\\d{4}|E)"));
    for (const auto& value : hostile) {
        LabelDocument d;
        Add<TextObject>(d, 0, 0, 10000, 5000).Source = ValueSource::Fixed(value);
        Add<BarcodeObject>(d, 0, 10000, 10000, 5000).Source = ValueSource::Fixed(value);
        auto& q = Add<BarcodeObject>(d, 0, 20000, 10000, 5000);
        q.Symbology = Symbology::QrCode;
        q.Source = ValueSource::Fixed(value);
        const auto r = dpl.Compile(d, Job());
        ASSERT_TRUE(r.Data.startsWith('\x02'));
        EXPECT_EQ(r.Data.count('\x02'), 1);
        QList<QByteArray> records = r.Data.mid(1).split('\r');
        // The job ends with a CR, so the split leaves one empty piece at the end.
        ASSERT_TRUE(records.takeLast().isEmpty());
        for (qsizetype i = 0; i < records.size(); ++i) {
            const QString rec = QString::fromLatin1(records[i]);
            // Splitting at CR leaves a stray LF inside its record, and this check is what finds
            // it.
            for (const QChar ch : rec) EXPECT_GE(ch.unicode(), 0x20) << rec.toStdString();
            // The QR record's own second CR leaves one empty record.
            if (rec.isEmpty() && i > 0 && records[i - 1].startsWith("1W1d")) continue;
            EXPECT_TRUE(record.match(rec).hasMatch()) << rec.toStdString();
        }
    }
}
