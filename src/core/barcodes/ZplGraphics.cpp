#include "core/barcodes/ZplGraphics.h"

namespace TarelBarcode::Core {

namespace {

void AppendRepeatCode(QString& out, int32_t count)
{
    for (; count >= 400; count -= 400) out += QLatin1Char('z');
    if (count >= 20) out += QChar(102 + count / 20);
    if (count % 20 > 0) out += QChar(70 + count % 20);
}

void AppendCompressedRow(QString& out, QStringView row)
{
    // A row ending in zeros closes with ","; a run of ones is spelled out, since printers and
    // renderers disagree on what "!" fills a row with.
    qsizetype end = row.size();
    QChar marker;
    while (end > 0 && row[end - 1] == QLatin1Char('0')) --end;
    if (end < row.size()) marker = QLatin1Char(',');
    for (qsizetype i = 0; i < end;) {
        qsizetype j = i + 1;
        while (j < end && row[j] == row[i]) ++j;
        const auto run = static_cast<int32_t>(j - i);
        if (run > 1) AppendRepeatCode(out, run);
        out += row[i];
        i = j;
    }
    if (!marker.isNull()) out += marker;
}

}  // namespace

QString ZplGraphics::RepeatCode(int32_t count)
{
    QString out;
    AppendRepeatCode(out, count);
    return out;
}

QString ZplGraphics::CompressRow(QStringView hexRow)
{
    QString out;
    AppendCompressedRow(out, hexRow);
    return out;
}

QString ZplGraphics::Compress(const MonoBitmap& bitmap)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const int32_t bytesPerRow = bitmap.BytesPerRow();
    const auto& data = bitmap.Data();
    QString out;
    // Two buffers swapped after each written row, so no row allocates.
    QString row(bytesPerRow * 2, QLatin1Char('0'));
    QString previous(bytesPerRow * 2, QLatin1Char('0'));
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* bytes = data.data() + static_cast<size_t>(y) * static_cast<size_t>(bytesPerRow);
        QChar* hex = row.data();
        for (int32_t i = 0; i < bytesPerRow; ++i) {
            hex[2 * i] = QLatin1Char(digits[bytes[i] >> 4]);
            hex[2 * i + 1] = QLatin1Char(digits[bytes[i] & 0x0F]);
        }
        if (y > 0 && row == previous) {
            out += QLatin1Char(':');
        } else {
            AppendCompressedRow(out, row);
            row.swap(previous);
        }
    }
    return out;
}

QString ZplGraphics::GraphicField(const MonoBitmap& bitmap)
{
    const QString total = QString::number(static_cast<int64_t>(bitmap.Height()) * bitmap.BytesPerRow());
    return QStringLiteral("^GFA,") + total + QLatin1Char(',') + total + QLatin1Char(',') +
           QString::number(bitmap.BytesPerRow()) + QLatin1Char(',') + Compress(bitmap);
}

}  // namespace TarelBarcode::Core
