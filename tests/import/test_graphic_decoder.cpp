#include "ImportSupport.h"

#include "import/ZplGraphicDecoder.h"

#include <QImage>

#include <sys/resource.h>
#include <zlib.h>

#include <optional>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values) b.append(static_cast<char>(v));
    return b;
}

QByteArray Zlib(const QByteArray& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
              static_cast<uLong>(data.size()), 9);
    out.resize(static_cast<qsizetype>(size));
    return out;
}

// A zlib stream of that many zero bytes, made a piece at a time.
QByteArray ZeroBomb(int64_t bytes)
{
    z_stream z{};
    deflateInit(&z, 9);
    const QByteArray piece(1 << 20, '\0');
    QByteArray out;
    QByteArray buffer(1 << 16, '\0');
    for (int64_t left = bytes; left >= 0;) {
        const int64_t n = std::min<int64_t>(left, piece.size());
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.constData()));
        z.avail_in = static_cast<uInt>(n);
        left -= n;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, flush);
            out.append(buffer.constData(), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
        if (flush == Z_FINISH) break;
    }
    deflateEnd(&z);
    return out;
}

int64_t PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Under AddressSanitizer the peak holds its shadow memory and quarantine too: it no longer
// measures what the decoder allocates.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool PeakMeasuresTheProgram = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool PeakMeasuresTheProgram = false;
#else
constexpr bool PeakMeasuresTheProgram = true;
#endif
#else
constexpr bool PeakMeasuresTheProgram = true;
#endif

}  // namespace

TEST(GraphicDecoder, GraphicFields)
{
    struct Case {
        const char* name;
        QString text;
        std::optional<QByteArray> bytes;
        int32_t perRow = 1;
    };
    const Case cases[] = {
        {"an 8 by 8 black square", "A,8,8,1,FFFFFFFFFFFFFFFF", QByteArray(8, '\xFF')},
        {"blanks around the numbers", "A, 8 ,+8, 1 ,FFFFFFFFFFFFFFFF", QByteArray(8, '\xFF')},
        {"binary bytes padded to the total", "B,4,4,2,AB", Bytes({'A', 'B', 0, 0}), 2},
        {"a total of 10 pads with white", "A,8,10,1,FFFFFFFFFFFFFFFF", QByteArray(8, '\xFF') + QByteArray(2, '\0')},
        {"a total of 4 cuts", "A,8,4,1,FFFFFFFFFFFFFFFF", QByteArray(4, '\xFF')},
        {"data keep their commas", "A,3,3,1,FF,,", Bytes({0xFF, 0, 0})},
        {"compressed binary is not read", "C,2,2,1,AB", std::nullopt},
        {"a total of 0", "A,0,0,1,FF", std::nullopt},
        {"no bytes per row", "A,1,1,0,FF", std::nullopt},
        {"a decimal total", "A,1,1.5,1,FF", std::nullopt},
        {"too few parts", "A,1,1,1", std::nullopt},
        {"a claim of 2 GiB", "A,0,2147483647,8192,FF", std::nullopt},
        {"rows past the cap", "A,0,65536,1,FF", std::nullopt},
        {"a row past the cap", "A,0,8193,8193,FF", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto r = ZplGraphicDecoder::DecodeGf(c.text);
        ASSERT_EQ(r.has_value(), c.bytes.has_value()) << c.name;
        if (!r) continue;
        EXPECT_EQ(r->Bytes, *c.bytes) << c.name;
        EXPECT_EQ(r->BytesPerRow, c.perRow) << c.name;
    }
}

TEST(GraphicDecoder, HexadecimalCompression)
{
    struct Case {
        const char* name;
        QString data;
        int32_t perRow;
        std::optional<QByteArray> bytes;
    };
    const Case cases[] = {
        {"a comma on an empty row adds a white row", "FF00,:!", 2, Bytes({0xFF, 0, 0, 0, 0, 0, 0xFF, 0xFF})},
        {"a count waits across a comma", "H,A", 1, Bytes({0, 0xAA})},
        {"a count of 3 and half a row", "I8", 1, Bytes({0x88, 0x80})},
        {"g is twenty digits", "gA", 10, QByteArray(10, '\xAA')},
        {"G is one", "GA", 1, Bytes({0xA0})},
        {"counts add up", "hGB", 21, QByteArray(20, '\xBB') + Bytes({0xB0})},
        {"zzG0 is 801 zeros", "zzG01", 401, QByteArray(400, '\0') + Bytes({0x01})},
        {"lower-case digits", "ab", 1, Bytes({0xAB})},
        {"a colon with no row yet is white", ":F", 1, Bytes({0, 0xF0})},
        {"a colon repeats the last row", "AB:", 1, Bytes({0xAB, 0xAB})},
        {"white space is skipped", " A\r\nB ", 1, Bytes({0xAB})},
        {"Z is no count", "ZA", 1, std::nullopt},
        {"a minus sign", "A-", 1, std::nullopt},
        {"a hash", "#A", 1, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto r = ZplGraphicDecoder::DecodeData(c.data, 0, c.perRow);
        ASSERT_EQ(r.has_value(), c.bytes.has_value()) << c.name;
        if (r) {
            EXPECT_EQ(*r, *c.bytes) << c.name;
        }
    }
}

TEST(GraphicDecoder, Base64Forms)
{
    const QByteArray raw = Bytes({0xF0, 0x0F, 0xAA, 0x55});
    const QString z = QString::fromLatin1(Zlib(raw).toBase64());
    const QString b = QString::fromLatin1(raw.toBase64());
    struct Case {
        const char* name;
        QString data;
        int64_t total;
        std::optional<QByteArray> bytes;
    };
    const Case cases[] = {
        {"zlib with its CRC", ":Z64:" + z + ":1A2B", 0, raw},
        {"lower-case z, whatever follows", ":z64:" + z + ":not a crc", 0, raw},
        {"Base64 only", ":B64:" + b, 0, raw},
        {"lower-case b", ":b64:" + b + ":0000", 0, raw},
        {"padded to the total", ":B64:" + b, 6, raw + QByteArray(2, '\0')},
        {"cut to the total", ":Z64:" + z, 2, raw.first(2)},
        {"invalid Base64", ":B64:!!!!", 0, std::nullopt},
        {"Base64 that is no zlib", ":Z64:" + b, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto r = ZplGraphicDecoder::DecodeData(c.data, c.total, 2);
        ASSERT_EQ(r.has_value(), c.bytes.has_value()) << c.name;
        if (r) {
            EXPECT_EQ(*r, *c.bytes) << c.name;
        }
    }
}

TEST(GraphicDecoder, OneBitPng)
{
    const QByteArray png = ZplGraphicDecoder::ToPng(QByteArray(8, '\xFF'), 1, 8);
    EXPECT_TRUE(png.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8)));
    const QImage image = QImage::fromData(png, "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(8, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(qGray(image.pixel(x, y)), 0) << x << "," << y;

    EXPECT_EQ(QImage::fromData(ZplGraphicDecoder::ToPng(QByteArray(6, '\0'), 3, 2), "PNG").size(), QSize(24, 2));
    const QImage empty = QImage::fromData(ZplGraphicDecoder::ToPng({}, 2, 0), "PNG");
    ASSERT_EQ(empty.size(), QSize(16, 1));
    EXPECT_EQ(qGray(empty.pixel(3, 0)), 255);

    EXPECT_EQ(ZplGraphicDecoder::Crc32({}), 0u);
    EXPECT_EQ(ZplGraphicDecoder::Crc32("IEND"), 0xAE426082u);
}

TEST(GraphicDecoder, HostileGraphicsStayWithinMemory)
{
    // 256 MiB of zeros in a quarter of a megabyte: inflation stops at the size asked for or at the cap.
    const QString bomb = QString::fromLatin1(ZeroBomb(int64_t{256} << 20).toBase64());
    struct Case {
        const char* name;
        QString code;
        bool image;
    };
    const Case cases[] = {
        {"a graphic field claiming 2 GiB", "^XA^FO1,1^GFA,0,2147483647,8192,:Z64:" + bomb + "^FS^XZ", false},
        {"a stored graphic of unknown size", "~DGBOMB,0,100,:Z64:" + bomb + "^XA^FO1,1^XGBOMB^FS^XZ", false},
        {"a bomb cut at the size asked for", "^XA^FO1,1^GFA,0,4000,100,:Z64:" + bomb + "^FS^XZ", true},
        {"a repeat count far past the total", "^XA^FO1,1^GFA,0,16,1," + QString(5000, u'z') + "F^FS^XZ", true},
        {"a repeat count of unknown size", "~DGR,0,1," + QString(100000, u'z') + "F^XA^FO1,1^XGR^FS^XZ", false},
    };
    for (const Case& c : cases) {
        const ZplImportResult r = Zpl(c.code);
        EXPECT_EQ(r.Document->Objects.size(), c.image ? 1u : 0u) << c.name;
        EXPECT_EQ(NoteOf(r, ImportCode::GraphicNotDecoded) != nullptr, !c.image) << c.name;
    }
    if (PeakMeasuresTheProgram) {
        EXPECT_LT(PeakMegabytes(), 100);
    }
}
