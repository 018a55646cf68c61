/*
 * Checks the raster jobs of EscPosCompiler, which draws the whole label into a one-bit page and
 * sends it in bands. Small labels of one byte by eight rows keep the pages short enough to write
 * out by hand, and Page picks their rows from the job. Boxes and inverse areas are drawn without a
 * renderer's bitmap, while images, text and barcodes arrive through FakeRenderer. The last test
 * compiles on several threads through the one registered instance, which must keep no page between
 * or across calls.
 */
#include "ZplTestSupport.h"

#include "core/languages/EscPosCompiler.h"
#include "core/languages/PrinterLanguages.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

const EscPosCompiler escpos;

// Takes numbers instead of a string literal because the commands contain zero bytes, at which a
// plain C string would end.
QByteArray Bytes(std::initializer_list<int> bytes)
{
    QByteArray b;
    for (const int x : bytes) b += static_cast<char>(x);
    return b;
}

// A label of 1 x 1 mm: one band of 8 rows of one byte.
LabelDocument Tiny()
{
    LabelDocument d;
    d.Setup.Width = 1000;
    d.Setup.Height = 1000;
    return d;
}

// The page bytes of the first band of a one-band job.
QByteArray Page(const CompileResult& r, int rows)
{
    // Skips the 2 bytes of ESC @ and the 8 of the GS v 0 header. The offset holds for the first
    // band only.
    return r.Data.mid(2 + 8, rows);
}

}  // namespace

TEST(EscPos, OneBandJobInBytes)
{
    LabelDocument d = Tiny();
    auto& box = Add<RectangleObject>(d, 0, 0, 1000, 1000);
    box.Fill = FillStyle::Solid;
    box.OutlineStyle = StrokeStyle::None;
    const auto r = escpos.Compile(d, Job());
    EXPECT_EQ(r.Data,
              Bytes({27, 64, 29, 118, 48, 0, 1, 0, 8, 0}) + QByteArray(8, '\xff') + Bytes({27, 100, 3, 29, 86, 66, 0}));
    EXPECT_EQ(r.Text, QStringLiteral("<ESC>@\n<GS>v0 0 1 8«8 image bytes»\n<ESC>d 3<GS>V 66 0\n"));
    EXPECT_TRUE(r.Warnings.empty());
    EXPECT_EQ(PrinterLanguages::Find(QStringLiteral("ESCPOS")), PrinterLanguages::All().at(7));
    // A newly registered language changes this count, and the positions that the language tests
    // compare with depend on the order of the list.
    EXPECT_EQ(PrinterLanguages::All().size(), 8u);
}

TEST(EscPos, BandsAndRepeats)
{
    // 80 mm is 640 dots, 80 bytes a row; 74950 µm is 600 dots: bands of 256, 256 and 88 rows.
    LabelDocument d;
    d.Setup.Width = 80000;
    d.Setup.Height = 74950;
    // 74950 µm is 599.6 dots, rounded to 600. The reset is sent once, while every copy repeats all
    // three bands, the feed and the cut.
    const QString text = escpos.Compile(d, Quantity(3)).Text;
    const QString label = QStringLiteral("<GS>v0 0 80 256«20480 image bytes»\n<GS>v0 0 80 256«20480 image bytes»\n"
                                         "<GS>v0 0 80 88«7040 image bytes»\n<ESC>d 3<GS>V 66 0\n");
    EXPECT_EQ(text.toStdString(), (QStringLiteral("<ESC>@\n") + label + label + label).toStdString());
}

TEST(EscPos, DrawingIntoThePage)
{
    struct Case {
        const char* name;
        std::function<void(LabelDocument&)> add;
        QByteArray page;  // the first two rows
    };
    // The fake renderer draws an 8 x 2 black block at each object's anchor.
    const auto image = [](int32_t x) { return [=](LabelDocument& d) { Add<ImageObject>(d, x, 0, 1000, 1000); }; };
    // 4 dots wide and 1 high: it clears the left half of the first row and leaves the second row
    // as it was.
    const auto whiteBar = [](LabelDocument& d) {
        auto& r = Add<RectangleObject>(d, 0, 0, 500, 125);
        r.Fill = FillStyle::Clear;
        r.OutlineStyle = StrokeStyle::None;
    };
    // At 500 µm the block starts at dot 4, so only its left four pixels fit, 0F. At 375 µm it
    // starts at dot 3, which leaves five, 1F.
    const Case cases[] = {
        {"an image sets its black pixels", image(0), Bytes({0xFF, 0xFF})},
        {"a graphic partly outside is clipped", image(500), Bytes({0x0F, 0x0F})},
        {"a graphic off a byte's edge is shifted into it", image(375), Bytes({0x1F, 0x1F})},
        {"a white box clears what is under it",
         [&](LabelDocument& d) {
             image(0)(d);
             whiteBar(d);
         },
         Bytes({0x0F, 0xFF})},
        {"an inverse area turns the cleared pixels black again and the black ones white",
         [&](LabelDocument& d) {
             // The objects are drawn in the order they are added, so the bar has to come after the
             // image to clear it: FF becomes 0F, and the inverse area then turns that into F0.
             image(0)(d);
             whiteBar(d);
             Add<InverseObject>(d, 0, 0, 1000, 125);
         },
         Bytes({0xF0, 0xFF})},
        {"an outline", [](LabelDocument& d) { Add<RectangleObject>(d, 0, 0, 1000, 1000).OutlineThickness = 125; },
         Bytes({0xFF, 0x81})},
    };
    const CompileOptions options{std::make_shared<FakeRenderer>()};
    for (const auto& c : cases) {
        LabelDocument d = Tiny();
        c.add(d);
        const auto r = escpos.Compile(d, Job(), options);
        EXPECT_EQ(Page(r, 2), c.page) << c.name;
        // Reset, header, eight rows, then feed and cut: clipping must not change the size of the
        // page.
        EXPECT_EQ(r.Data.size(), 2 + 8 + 8 + 7) << c.name;
    }

    // Text and barcodes arrive as graphics, each with its note.
    LabelDocument d = Tiny();
    Add<TextObject>(d, 0, 0, 1000, 1000).Source = ValueSource::Fixed(QStringLiteral("a"));
    Add<BarcodeObject>(d, 0, 0, 1000, 1000).Source = ValueSource::Fixed(QStringLiteral("1"));
    const auto r = escpos.Compile(d, Job(), options);
    ASSERT_EQ(r.Warnings.size(), 2u);
    for (const auto& w : r.Warnings) EXPECT_EQ(w.Code, WarningCode::GraphicNoCommand);
    EXPECT_EQ(Page(r, 2), Bytes({0xFF, 0xFF}));
}

TEST(EscPos, ConcurrentCompilesKeepTheirOwnPage)
{
    // The one registered instance serves every compile: a page shared between them would mix drawings.
    const auto& shared = *PrinterLanguages::Find(QStringLiteral("escpos"));
    const auto document = [](int32_t x) {
        LabelDocument d = Tiny();
        Add<ImageObject>(d, x, 0, 1000, 1000);
        return d;
    };
    const LabelDocument left = document(0);
    const LabelDocument right = document(500);
    const QByteArray expectedLeft = shared.Compile(left, Quantity(3), {std::make_shared<FakeRenderer>()}).Data;
    const QByteArray expectedRight = shared.Compile(right, Quantity(3), {std::make_shared<FakeRenderer>()}).Data;
    // With equal results a mix-up would go unnoticed. The check also has to come before the
    // threads start, because it returns on failure and destroying a joinable std::thread ends the
    // program.
    ASSERT_NE(expectedLeft, expectedRight);

    // Sized in advance, and each thread writes only its own element, so no lock is needed.
    std::vector<QByteArray> results(8);
    std::vector<std::thread> threads;
    // Even threads compile the left label and odd ones the right, so that different pages are in
    // work at the same time.
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            const CompileOptions options{std::make_shared<FakeRenderer>()};
            for (int round = 0; round < 50; ++round) {
                const QByteArray data = shared.Compile(i % 2 ? right : left, Quantity(3), options).Data;
                // Only a mismatch is stored; an entry still empty after the join means that all 50
                // rounds agreed.
                if (data != (i % 2 ? expectedRight : expectedLeft)) results[i] = data;
            }
        });
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < results.size(); ++i) EXPECT_TRUE(results[i].isEmpty()) << "thread " << i;
}
