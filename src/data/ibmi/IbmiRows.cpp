/*
 * Turns the bytes of a database reply into column descriptions and rows of text. Format finds the
 * description and passes it to one of two layout readers; the resulting field list then drives
 * Read, which cuts each record into slices by field length and has Value convert them by SQL type.
 * Character data is decoded with the column's CCSID, falling back to the server's, and decimals
 * end in Number. Records carry no types of their own, so Read must get the format that belongs to
 * them.
 */
#include "data/ibmi/IbmiRows.h"

#include "data/ibmi/IbmiText.h"

#include <QLocale>

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace TarelBarcode::Data::IbmiRows {

namespace {

// Bounds the loops over columns before a count from the reply is used.
constexpr qint64 MaxColumns = 8000;

// Only the end is trimmed, since leading blanks are part of the value.
QString TrimEnd(QString text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].isSpace()) --n;
    text.truncate(n);
    return text;
}

QString Decode(const QByteArray& bytes, int ccsid, int serverCcsid)
{
    return IbmiText::ForOr(ccsid, serverCcsid).Decode(bytes);
}

uint16_t Be16(const QByteArray& b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size()) throw std::out_of_range("A value is shorter than its type");
    return uint16_t((uint8_t(b[at]) << 8) | uint8_t(b[at + 1]));
}

// Reads the first n bytes, at most 8, as an unsigned big-endian number. Callers narrow and cast it
// for the sign: FF FE is 65534, which as int16_t is -2.
uint64_t BeN(const QByteArray& b, int n)
{
    if (b.size() < n) throw std::out_of_range("A value is shorter than its type");
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | uint8_t(b[i]);
    return v;
}

void CheckCount(qint64 count)
{
    if (count < 0 || count > MaxColumns)
        throw std::out_of_range("The host server described an impossible column count");
}

}  // namespace

// The first item with either code point wins. Its data starts six bytes in, and both readers count
// their offsets from there. Without a description the result is empty, and Read then adds no rows.
std::optional<IbmiFormat> Format(const IbmiReply& reply, int serverCcsid)
{
    for (const auto& item : reply.Parameters(40)) {
        if (item.CodePoint == 0x3812) return SuperExtended(reply, item.Offset + 6, serverCcsid);
        if (item.CodePoint == 0x380C) return Extended(reply, item.Offset + 6);
    }
    return std::nullopt;
}

IbmiFormat SuperExtended(const IbmiReply& reply, qint64 start, int serverCcsid)
{
    IbmiFormat format;
    const qint64 count = reply.U32(start + 4);
    CheckCount(count);
    format.RowSize = int32_t(reply.U32(start + 12));
    for (qint64 i = 0; i < count; ++i) {
        // Fixed descriptions of 48 bytes follow a 16-byte head, so the third column starts at
        // start + 112.
        const qint64 d = start + 16 + 48 * i;
        if (!reply.Holds(d, 48)) throw std::out_of_range("A column description runs past the reply");
        IbmiField field;
        field.SqlType = reply.U16(d + 2);
        field.Length = reply.S32(d + 4);
        field.Scale = reply.S16(d + 8);
        field.Precision = reply.S16(d + 10);
        field.Ccsid = reply.U16(d + 12);
        // A negative length would move Read's position backwards within the record.
        if (field.Length < 0) throw std::out_of_range("A column has a negative length");
        // The offset counts from this column's own description, not from the start of the data.
        const qint64 varStart = d + qint64(reply.U32(d + 32));
        const qint64 varLength = reply.U32(d + 36);
        qint64 at = varStart;
        // Walks items made of a 4-byte length, which includes itself, a 2-byte code point and
        // data. A length under 6 ends the walk; with zero it would otherwise never advance.
        while (at - varStart <= varLength - 6 && reply.Holds(at, 6)) {
            const qint64 ll = reply.U32(at);
            if (ll < 6) break;
            // The name item has two more bytes for its CCSID, so the name starts at 8 and takes ll
            // - 8 bytes.
            if (reply.U16(at + 4) == 0x3840 && ll >= 8) {
                const int nameCcsid = reply.U16(at + 6);
                const QByteArray bytes = reply.Slice(at + 8, ll - 8);
                field.Name = Decode(bytes, nameCcsid, 37).trimmed();
                field.SqlName = field.Name;
                // Code pages differ in some characters: byte 0x7C is "@" in CCSID 37 but "§" in
                // 273. When both pages are single-byte EBCDIC and differ, the same bytes are
                // decoded again as the server reads them.
                if (IbmiText::IsSingleByteEbcdic(nameCcsid) && IbmiText::IsSingleByteEbcdic(serverCcsid)
                    && nameCcsid != serverCcsid)
                    field.SqlName = Decode(bytes, serverCcsid, 37).trimmed();
                break;
            }
            at += ll;
        }
        format.Fields.append(field);
    }
    return format;
}

// The older layout: 64 bytes per column with the name inside the description. The name is decoded
// once, so Name and SqlName are the same.
IbmiFormat Extended(const IbmiReply& reply, qint64 start)
{
    IbmiFormat format;
    const qint64 count = reply.U32(start + 4);
    CheckCount(count);
    format.RowSize = int32_t(reply.U32(start + 12));
    for (qint64 i = 0; i < count; ++i) {
        const qint64 d = start + 16 + 64 * i;
        IbmiField field;
        field.SqlType = reply.U16(d + 2);
        field.Length = reply.S32(d + 4);
        field.Scale = reply.S16(d + 8);
        field.Precision = reply.S16(d + 10);
        field.Ccsid = reply.U16(d + 12);
        if (field.Length < 0) throw std::out_of_range("A column has a negative length");
        int nameLength = reply.U16(d + 30);
        // The name starts at byte 34, so 30 bytes are all that fit before the next description at
        // 64.
        if (nameLength > 30) nameLength = 30;
        const int nameCcsid = reply.U16(d + 32);
        field.Name = nameLength < 1 ? QString() : Decode(reply.Slice(d + 34, nameLength), nameCcsid, 37).trimmed();
        field.SqlName = field.Name;
        format.Fields.append(field);
    }
    return format;
}

void Read(const IbmiReply& reply, const std::optional<IbmiFormat>& format, int serverCcsid, QList<QStringList>& rows,
          qsizetype maxRows)
{
    const qint64 item = reply.Find(40, 0x380E);
    if (item < 0 || !format) return;
    const qint64 count = reply.U32(item + 10);
    const qint64 columns = reply.U16(item + 14);
    const qint64 indicator = reply.U16(item + 16);
    const qint64 rowSize = reply.U32(item + 22);
    // A 32-bit count times two 16-bit sizes can pass 2^63: a product that overflows is as
    // impossible as one that runs past the reply.
    qint64 indicators = 0;
    if (__builtin_mul_overflow(count, columns, &indicators)
        || __builtin_mul_overflow(indicators, indicator, &indicators) || !reply.Holds(item + 26, indicators))
        throw std::out_of_range("The null indicators run past the reply");
    const qint64 records = item + 26 + indicators;
    // Every announced row must be in the reply, so a hostile count can't make rows out of nothing.
    qint64 rowBytes = 0;
    if (count > 0
        && (rowSize < 1 || __builtin_mul_overflow(count, rowSize, &rowBytes) || !reply.Holds(records, rowBytes)))
        throw std::out_of_range("The rows run past the reply");
    // maxRows counts rows already in the list, so a later reply only fills what is left.
    for (qint64 r = 0; r < count && rows.size() < maxRows; ++r) {
        QStringList row;
        // Each record starts at a multiple of rowSize, whatever the field lengths add up to.
        qint64 position = records + r * rowSize;
        for (qsizetype c = 0; c < format->Fields.size(); ++c) {
            const IbmiField& field = format->Fields[c];
            // Indicators are stored row by row, and a negative one means null. With 5 columns of 2
            // bytes, row 1, column 2 is at (1 * 5 + 2) * 2 = 14. An indicator size of 0 means the
            // reply has none, so no value is null.
            const bool null = indicator >= 1 && c < columns && reply.S16(item + 26 + (r * columns + c) * indicator) < 0;
            row.append(null ? QString() : Value(field, reply.Slice(position, field.Length), serverCcsid));
            // A null column still takes up its full length in the record.
            position += field.Length;
        }
        rows.append(row);
    }
}

QString Value(const IbmiField& field, const QByteArray& bytes, int serverCcsid)
{
    const qsizetype size = bytes.size();
    auto text = [&](const QByteArray& b) { return Decode(b, field.Ccsid, serverCcsid); };
    // An odd type code is the nullable form of the even one below it: 485 is handled as 484.
    switch (field.SqlType & ~1) {
    case 384:
        return text(bytes).trimmed();
    case 388:
        return text(bytes).trimmed().replace(u'.', u':');
    case 392:
        return Timestamp(text(bytes).trimmed());
    case 448:
    case 456: {
        // The slot has the column's full size; the 2-byte prefix tells how much is used. The
        // minimum keeps a prefix that is too large within the slot.
        const qsizetype n = std::min<qsizetype>(Be16(bytes, 0), size - 2);
        return TrimEnd(text(bytes.mid(2, n)));
    }
    case 452:
        return TrimEnd(text(bytes));
    case 464:
    case 472: {
        // For graphic types the prefix counts two-byte characters, so 5 means 10 bytes.
        const qsizetype n = std::min<qsizetype>(qsizetype(Be16(bytes, 0)) * 2, size - 2);
        return TrimEnd(Graphic(bytes.mid(2, n), field.Ccsid));
    }
    case 468:
        return TrimEnd(Graphic(bytes, field.Ccsid));
    case 480: {
        // One type code covers both widths; the size of the slot tells double from float.
        if (size >= 8)
            return QString::number(std::bit_cast<double>(BeN(bytes, 8)), 'g', QLocale::FloatingPointShortest);
        const float f = std::bit_cast<float>(uint32_t(BeN(bytes, 4)));
        return QString::number(f, 'g', QLocale::FloatingPointShortest);
    }
    case 484:
        return Packed(bytes, field.Scale);
    case 488:
        return Zoned(bytes, field.Scale);
    case 492:
        return QString::number(int64_t(BeN(bytes, 8)));
    case 496:
        return QString::number(int32_t(uint32_t(BeN(bytes, 4))));
    case 500:
        return QString::number(int16_t(uint16_t(BeN(bytes, 2))));
    case 908: {
        const qsizetype n = std::min<qsizetype>(Be16(bytes, 0), size - 2);
        return QString::fromLatin1(bytes.mid(2, n).toHex().toUpper());
    }
    case 912:
        return QString::fromLatin1(bytes.toHex().toUpper());
    default:
        // An unhandled type gives a null string, the same as a null column.
        return QString();
    }
}

QString Graphic(const QByteArray& bytes, int ccsid)
{
    // These CCSIDs are read as UTF-16 big-endian, which is also the fallback for one without a
    // converter.
    if (ccsid == 0 || ccsid == 1200 || ccsid == 13488 || ccsid == 65535) return IbmiText::For(13488)->Decode(bytes);
    return IbmiText::ForOr(ccsid, 13488).Decode(bytes);
}

// Two digits per byte, except that the last half byte is the sign, with B and D negative. 12 34 5D
// with scale 2 gives the digits 12345 and then -123.45.
QString Packed(const QByteArray& bytes, int scale)
{
    if (bytes.isEmpty()) throw std::out_of_range("A packed value without bytes");
    QString digits;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uint8_t b = uint8_t(bytes[i]);
        digits.append(QChar(u'0' + (b >> 4)));
        if (i + 1 < bytes.size()) digits.append(QChar(u'0' + (b & 0x0F)));
    }
    const uint8_t sign = uint8_t(bytes.back()) & 0x0F;
    return Number(digits, scale, sign == 0x0B || sign == 0x0D);
}

// One digit in the low half of each byte; the high half of the last byte is the sign. F1 F2 D3
// with scale 1 gives -12.3.
QString Zoned(const QByteArray& bytes, int scale)
{
    if (bytes.isEmpty()) throw std::out_of_range("A zoned value without bytes");
    QString digits;
    for (const char c : bytes) digits.append(QChar(u'0' + (uint8_t(c) & 0x0F)));
    const uint8_t zone = uint8_t(bytes.back()) >> 4;
    return Number(digits, scale, zone == 0x0B || zone == 0x0D);
}

QString Number(const QString& digits, int scale, bool negative)
{
    // The scale is kept within the number of digits so both cuts stay valid. "0012345" with scale
    // 3 gives "12.345", and "005" gives "0.005".
    const qsizetype s = std::clamp<qsizetype>(scale, 0, digits.size());
    QString integer = digits.left(digits.size() - s);
    qsizetype zeros = 0;
    while (zeros < integer.size() && integer[zeros] == u'0') ++zeros;
    integer = integer.mid(zeros);
    if (integer.isEmpty()) integer = QStringLiteral("0");
    QString text = integer;
    if (s > 0) text += u'.' + digits.right(s);
    // Zero never gets a minus sign, even if the host sent a negative one.
    if (negative && std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c != u'0' && c != u'.'; }))
        text.prepend(u'-');
    return text;
}

QString Timestamp(const QString& text)
{
    // Position 10 separates date and time, and the fraction is dropped:
    // "yyyy-mm-dd-13.45.10.123456" becomes "yyyy-mm-dd 13:45:10". Anything shorter than 19
    // characters is returned unchanged.
    if (text.size() < 19) return text;
    return text.left(10) + u' ' + text.mid(11, 8).replace(u'.', u':');
}

}  // namespace TarelBarcode::Data::IbmiRows
