#include "core/languages/JobParts.h"

#include <sys/mman.h>

#include <cstdint>

namespace TarelBarcode::Core {

namespace {

// Buffers this large are mappings of their own; the whole huge pages inside one are advised.
void AdviseHuge(void* data, qsizetype bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t huge = uintptr_t{2} << 20;
    if (bytes < static_cast<qsizetype>(2 * huge)) return;
    const auto at = reinterpret_cast<uintptr_t>(data);
    const uintptr_t begin = (at + huge - 1) & ~(huge - 1);
    const uintptr_t end = (at + static_cast<uintptr_t>(bytes)) & ~(huge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // a hint only
#endif
}

}  // namespace

void ReserveLarge(QByteArray& buffer, qsizetype bytes)
{
    if (bytes <= buffer.capacity()) return;
    // An empty buffer is made afresh rather than grown: growing copies the whole old block.
    if (buffer.isEmpty()) buffer = QByteArray();
    buffer.reserve(bytes);
    AdviseHuge(buffer.data(), buffer.capacity());
}

void ReserveLarge(QString& text, qsizetype characters)
{
    if (characters <= text.capacity()) return;
    if (text.isEmpty()) text = QString();
    text.reserve(characters);
    AdviseHuge(text.data(), text.capacity() * qsizetype{sizeof(QChar)});
}

}  // namespace TarelBarcode::Core
