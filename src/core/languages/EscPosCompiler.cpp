#include "core/languages/EscPosCompiler.h"

#include <algorithm>
#include <utility>

namespace TarelBarcode::Core {

namespace {

QByteArray Bytes(std::initializer_list<uint8_t> bytes)
{
    QByteArray b;
    for (const uint8_t x : bytes) b += static_cast<char>(x);
    return b;
}

struct PageState : LineLanguageFrame::CompileState {
    std::optional<MonoBitmap> Page;
};

// The page this thread sent last, cleared for its next label of that size: a fresh page for
// every record of a job takes the allocator's memory afresh, page faults and all.
thread_local std::optional<MonoBitmap> spare;

}  // namespace

std::unique_ptr<LineLanguageFrame::CompileState> EscPosCompiler::NewState(int32_t) const
{
    return std::make_unique<PageState>();
}

void EscPosCompiler::Fill(MonoBitmap& bitmap, int64_t x, int64_t y, int64_t w, int64_t h, bool value)
{
    bitmap.Fill(x, y, x + w, y + h, value);
}

void EscPosCompiler::Number(PrinterOutput& output, int64_t n)
{
    output.Control(Bytes({static_cast<uint8_t>(n & 255), static_cast<uint8_t>((n >> 8) & 255)}),
                   u' ' + QString::number(n));
}

MonoBitmap* EscPosCompiler::PageOf(const Context& c)
{
    auto& page = c.StateAs<PageState>().Page;
    return page ? &*page : nullptr;
}

void EscPosCompiler::WriteJobHeader(Context& c) const
{
    c.Output.Control(Bytes({27, 64}), QStringLiteral("<ESC>@\n"));
}

void EscPosCompiler::BeginLabel(Context& c, int32_t count) const
{
    // A label too large for a bitmap has no page: nothing is drawn or sent for it.
    auto& page = c.StateAs<PageState>().Page;
    const int32_t width = std::max(8, c.Dots(c.Page.PageWidth));
    const int32_t height = std::max(1, c.Dots(c.Page.PageLength));
    if (spare && spare->Width() == width && spare->Height() == height) {
        page = std::exchange(spare, std::nullopt);
        std::fill(page->Data().begin(), page->Data().end(), uint8_t{0});
    } else {
        page = MonoBitmap::TryCreate(width, height);
    }
    if (!page) return;
    // The label's bands go into room made once, not into copies grown band by band.
    const qsizetype bands = (page->Height() + 255) / 256;
    const qsizetype labels = std::max(count, 1);
    c.Output.Reserve(c.Output.Bytes().size() + labels * (static_cast<qsizetype>(page->Data().size()) + 16 * bands + 16),
                     c.Output.ToString().size() + labels * (48 * bands + 48));
}

void EscPosCompiler::EndLabel(Context& c, int32_t count) const
{
    std::optional<MonoBitmap> page = std::exchange(c.StateAs<PageState>().Page, std::nullopt);
    if (!page) return;
    const int64_t perRow = page->BytesPerRow();
    const auto& data = page->Data();
    for (int32_t label = 0; label < std::max(count, 1); ++label) {
        for (int64_t top = 0; top < page->Height(); top += 256) {
            const int64_t rows = std::min<int64_t>(256, page->Height() - top);
            c.Output.Control(Bytes({29, 'v', '0', 0}), QStringLiteral("<GS>v0 0"));
            Number(c.Output, perRow);
            Number(c.Output, rows);
            // The page's own rows, not a copy of them: the output copies them once.
            c.Output.Binary(QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()) + top * perRow,
                                                    static_cast<qsizetype>(rows * perRow)));
            c.Output.Control({}, QStringLiteral("\n"));
        }
        c.Output.Control(Bytes({27, 'd', 3}), QStringLiteral("<ESC>d 3"));
        c.Output.Control(Bytes({29, 'V', 66, 0}), QStringLiteral("<GS>V 66 0\n"));
        // Each copy is cut off on its own: a job stopped after it has it whole.
        AddLabelEnd(c.Ends, c.Output.Bytes().size(), 1);
    }
    spare = std::move(page);
}

bool EscPosCompiler::WriteText(Context&, const TextField&) const
{
    return false;
}

bool EscPosCompiler::WriteBarcode(Context&, const BarcodeField&) const
{
    return false;
}

bool EscPosCompiler::WriteBox(Context& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t t, bool white,
                              int32_t radius) const
{
    if (radius > 0) return false;
    MonoBitmap* page = PageOf(c);
    if (!page) return false;
    const bool black = !white;
    if (t >= std::min(w, h)) {
        Fill(*page, x, y, w, h, black);
        return true;
    }
    Fill(*page, x, y, w, t, black);
    Fill(*page, x, int64_t{y} + h - t, w, t, black);
    Fill(*page, x, y, t, h, black);
    Fill(*page, int64_t{x} + w - t, y, t, h, black);
    return true;
}

bool EscPosCompiler::WriteInverse(Context& c, int32_t x, int32_t y, int32_t w, int32_t h) const
{
    MonoBitmap* page = PageOf(c);
    if (!page) return false;
    page->Invert(x, y, int64_t{x} + w, int64_t{y} + h);
    return true;
}

void EscPosCompiler::WriteBitmap(Context& c, int32_t x, int32_t y, const MonoBitmap& bitmap) const
{
    MonoBitmap* page = PageOf(c);
    if (!page) return;
    // A byte of the graphic at a time, shifted into the two page bytes it straddles: a sheet's
    // page is drawn at the cost of its graphics' bytes, not of their dots one by one.
    const int64_t first = std::max<int64_t>(0, -int64_t{x});  // visible columns of the graphic
    const int64_t end = std::min<int64_t>(bitmap.Width(), int64_t{page->Width()} - x);
    if (first >= end) return;
    const int64_t from = first / 8, to = (end - 1) / 8;  // its bytes holding them
    const auto leftMask = static_cast<uint8_t>(0xFFu >> (first % 8));
    const auto rightMask = static_cast<uint8_t>(0xFFu << (7 - (end - 1) % 8));
    const int64_t sourceRow = bitmap.BytesPerRow(), pageRow = page->BytesPerRow();
    const uint8_t* source = bitmap.Data().data();
    uint8_t* target = page->Data().data();
    for (int32_t row = 0; row < bitmap.Height(); ++row) {
        const int64_t py = int64_t{y} + row;
        if (py < 0 || py >= page->Height()) continue;
        const uint8_t* in = source + row * sourceRow;
        uint8_t* out = target + py * pageRow;
        for (int64_t k = from; k <= to; ++k) {
            auto b = in[k];
            if (k == from) b &= leftMask;
            if (k == to) b &= rightMask;
            if (b == 0) continue;
            // The byte's first dot lands on page column x + 8k, which may lie left of the page
            // (its dots there were masked off).
            const int64_t at = int64_t{x} + 8 * k;
            const int64_t byte = at >= 0 ? at / 8 : -((-at + 7) / 8);
            const auto shift = static_cast<int32_t>(at - 8 * byte);
            if (byte >= 0) out[byte] |= static_cast<uint8_t>(b >> shift);
            if (shift > 0 && byte + 1 < pageRow) out[byte + 1] |= static_cast<uint8_t>(b << (8 - shift));
        }
    }
}

}  // namespace TarelBarcode::Core
