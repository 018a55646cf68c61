#include "core/languages/JobParts.h"

#include <sys/mman.h>

#include <cstdint>

namespace TarelBarcode::Core {

namespace {

constexpr qsizetype huge = qsizetype{2} << 20;
constexpr qsizetype small = 4096;

// The room to ask for: from half a huge page on, a little short of whole huge pages. The
// allocator then maps the buffer on its own as whole huge pages, which the kernel places on their
// boundaries, so that no page of the buffer is a small one: in some machines each small page's
// first write costs as much as writing a hundred kilobytes.
qsizetype Rounded(qsizetype bytes)
{
    if (bytes < huge / 2) return bytes;
    return (bytes + small / 2 + huge - 1) / huge * huge - small / 2;
}

// Advises the huge pages of a buffer of that many bytes: those of a mapping of whole huge pages
// when it begins on a boundary (the buffer then begins within its first small page), else only
// the whole huge pages inside the buffer. The allocator wrote its header into the mapping's
// first small page before the advice, which keeps that huge page of small pages unless it is
// made one now.
void AdviseHuge(void* data, qsizetype bytes)
{
#ifdef MADV_HUGEPAGE
    if (bytes < huge / 2) return;
    const auto at = reinterpret_cast<uintptr_t>(data);
    const auto mask = static_cast<uintptr_t>(huge - 1);
    const uintptr_t head = at & ~mask;
    const bool whole = at - head < static_cast<uintptr_t>(small);
    const uintptr_t begin = whole ? head : (at + mask) & ~mask;
    const uintptr_t last = at + static_cast<uintptr_t>(bytes);
    const uintptr_t end = whole ? (last + mask) & ~mask : last & ~mask;
    if (end <= begin) return;
    // Hints only: a kernel without them leaves the pages small.
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    constexpr int collapse = 25;  // MADV_COLLAPSE, which older headers lack
    if (whole) madvise(reinterpret_cast<void*>(head), static_cast<size_t>(huge), collapse);
#endif
}

}  // namespace

void ReserveLarge(QByteArray& buffer, qsizetype bytes)
{
    if (bytes <= buffer.capacity()) return;
    // An empty buffer is made afresh rather than grown: growing copies the whole old block.
    if (buffer.isEmpty()) buffer = QByteArray();
    buffer.reserve(Rounded(bytes));
    AdviseHuge(buffer.data(), buffer.capacity());
}

void ReserveLarge(QString& text, qsizetype characters)
{
    if (characters <= text.capacity()) return;
    if (text.isEmpty()) text = QString();
    text.reserve(Rounded(characters * qsizetype{sizeof(QChar)}) / qsizetype{sizeof(QChar)});
    AdviseHuge(text.data(), text.capacity() * qsizetype{sizeof(QChar)});
}

void ReserveLarge(std::vector<LabelEnd>& ends, size_t count)
{
    if (count <= ends.capacity()) return;
    constexpr auto size = static_cast<qsizetype>(sizeof(LabelEnd));
    ends.reserve(static_cast<size_t>(Rounded(static_cast<qsizetype>(count) * size) / size));
    AdviseHuge(ends.data(), static_cast<qsizetype>(ends.capacity()) * size);
}

}  // namespace TarelBarcode::Core
