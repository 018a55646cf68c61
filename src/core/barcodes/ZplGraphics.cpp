#include "core/barcodes/ZplGraphics.h"

#include <deque>
#include <mutex>
#include <vector>

namespace TarelBarcode::Core {

namespace {

// Record jobs and repeated labels write the same picture again and again; the fields of the
// last few large bitmaps are kept, found by the bitmap's content.
class FieldMemo {
public:
    static constexpr size_t MinBytes = 4096;

    std::optional<QString> Find(const MonoBitmap& bitmap)
    {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->Width != bitmap.Width() || it->Height != bitmap.Height() || it->Data != bitmap.Data()) continue;
            QString field = it->Field;
            if (it != entries_.begin()) {
                Entry entry = std::move(*it);
                entries_.erase(it);
                entries_.push_front(std::move(entry));
            }
            return field;
        }
        return std::nullopt;
    }

    void Store(const MonoBitmap& bitmap, const QString& field)
    {
        std::lock_guard lock(mutex_);
        entries_.push_front({bitmap.Width(), bitmap.Height(), bitmap.Data(), field});
        if (entries_.size() > 8) entries_.pop_back();
    }

private:
    struct Entry {
        int32_t Width;
        int32_t Height;
        std::vector<uint8_t> Data;
        QString Field;
    };
    std::mutex mutex_;
    std::deque<Entry> entries_;
};

FieldMemo& Memo()
{
    static FieldMemo memo;
    return memo;
}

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
    const bool large = bitmap.Data().size() >= FieldMemo::MinBytes;
    if (large) {
        if (auto field = Memo().Find(bitmap)) return *std::move(field);
    }
    const QString total = QString::number(static_cast<int64_t>(bitmap.Height()) * bitmap.BytesPerRow());
    QString field = QStringLiteral("^GFA,") + total + QLatin1Char(',') + total + QLatin1Char(',')
        + QString::number(bitmap.BytesPerRow()) + QLatin1Char(',') + Compress(bitmap);
    if (large) Memo().Store(bitmap, field);
    return field;
}

}  // namespace TarelBarcode::Core
