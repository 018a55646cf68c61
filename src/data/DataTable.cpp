#include "data/DataTable.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace TarelBarcode::Data {

namespace {

// Blocks start small (most tables are a few rows) and grow to this many bytes.
constexpr qsizetype LargestBlock = qsizetype(4) << 20;
// From this size a block is mapped on its own.
constexpr qsizetype HugePage = qsizetype(2) << 20;

}  // namespace

std::vector<std::vector<ResolvedFilter>> ResolvedFilter::Groups(const std::vector<ResolvedFilter>& filters)
{
    std::vector<std::vector<ResolvedFilter>> groups;
    for (const ResolvedFilter& f : filters) {
        if (groups.empty() || f.Join == Core::FilterJoin::Or) groups.emplace_back();
        groups.back().push_back(f);
    }
    return groups;
}

void* CellStore::MapLarge(size_t bytes)
{
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(memory, bytes, MADV_HUGEPAGE);  // a hint: without huge pages it is plain memory
#endif
    return memory;
}

void CellStore::UnmapLarge(void* memory, size_t bytes)
{
    munmap(memory, bytes);
}

CellStore::Block::Block(qsizetype capacity)
{
    if (capacity >= HugePage) {
        // Whole huge pages: the kernel places a mapping of such a size on their boundaries.
        capacity = (capacity + HugePage - 1) / HugePage * HugePage;
        Text = static_cast<char*>(MapLarge(size_t(capacity)));
        Mapped = true;
    } else {
        Text = new char[size_t(capacity)];
    }
    Capacity = capacity;
}

CellStore::Block& CellStore::Block::operator=(Block&& other) noexcept
{
    if (this != &other) {
        this->~Block();
        Text = std::exchange(other.Text, nullptr);
        Capacity = std::exchange(other.Capacity, 0);
        Used = std::exchange(other.Used, 0);
        Mapped = std::exchange(other.Mapped, false);
    }
    return *this;
}

CellStore::Block::~Block()
{
    if (Mapped)
        UnmapLarge(Text, size_t(Capacity));
    else
        delete[] Text;
    Text = nullptr;
}

void CellStore::MakeRoom(qsizetype length)
{
    if (!blocks_.empty() && blocks_.back().Capacity - blocks_.back().Used >= length) return;
    NewBlock(length, false);
}

void CellStore::Widen(qsizetype length)
{
    Q_ASSERT(!openWide_);
    openWide_ = true;
    const qsizetype needed = 2 * (openLength_ + length);
    Block& block = blocks_.back();
    // Two-byte characters start on an even byte.
    const qsizetype start = (openStart_ + 1) & ~qsizetype(1);
    if (block.Capacity - start < needed) {
        openWide_ = false;
        NewBlock(2 * length, true);
        return;
    }
    // From the back: each character's new place is at or after its old one.
    const uchar* from = reinterpret_cast<const uchar*>(block.Text + openStart_);
    char16_t* to = reinterpret_cast<char16_t*>(block.Text + start);
    for (qsizetype i = openLength_; i-- > 0;) to[i] = from[i];
    openStart_ = start;
    block.Used = start + 2 * openLength_;
}

void CellStore::NewBlock(qsizetype length, bool widen)
{
    // The open row moves along with its cells, which count from its start.
    const bool wide = openWide_ || widen;
    const qsizetype held = openWide_ ? 2 * openLength_ : openLength_;
    const qsizetype needed = (wide ? 2 * openLength_ : openLength_) + length;
    qsizetype capacity = blocks_.empty() ? 256 : std::min(LargestBlock, blocks_.back().Capacity * 2);
    capacity = std::max(capacity, needed + needed / 2);
    Block block(capacity);
    if (openLength_ > 0) {
        Block& old = blocks_.back();
        const char* from = old.Text + openStart_;
        if (wide && !openWide_) {
            char16_t* to = reinterpret_cast<char16_t*>(block.Text);
            for (qsizetype i = 0; i < openLength_; ++i) to[i] = uchar(from[i]);
        } else {
            std::memcpy(block.Text, from, size_t(held));
        }
        old.Used = openStart_;
    }
    block.Used = wide ? 2 * openLength_ : openLength_;
    openWide_ = wide;
    // A block that held only the open row is left behind empty: the new one takes its place, so
    // one long row never holds every block it outgrew.
    const bool onlyTheOpenRow = !blocks_.empty() && openStart_ == 0;
    openStart_ = 0;
    if (onlyTheOpenRow)
        blocks_.back() = std::move(block);
    else
        blocks_.push_back(std::move(block));
}

void CellStore::EndRow()
{
    if (blocks_.empty()) MakeRoom(0);
    rows_.push_back(Row{openFirstEnd_,
                        uint32_t(blocks_.size() - 1) | (openWide_ ? WideRow : 0) | (openLong_ ? LongRow : 0),
                        uint32_t(openStart_)});
    if (openLong_) longRows_.emplace_back(openFirstEnd_, openLongStart_);
    openLong_ = false;
    openFirstEnd_ = uint64_t(ends_.size());
    openStart_ = blocks_.back().Used;
    openLength_ = 0;
    openBlank_ = true;
    openWide_ = false;
}

void CellStore::SetShared(QStringList texts)
{
    sharedBytes_ = 0;
    for (const QString& t : texts) sharedBytes_ += qint64(sizeof(QString)) + 2 * qint64(t.capacity());
    sharedTexts_ = std::move(texts);
}

void CellStore::AddShared(qsizetype index)
{
    Q_ASSERT(index >= 0 && index < sharedTexts_.size());
    if (!sharedTexts_.at(index).isEmpty()) {
        shared_.push_back(SharedCell{uint64_t(ends_.size()), uint32_t(index)});
        openBlank_ = false;
    }
    EndCell();
}

void CellStore::DropShared(uint64_t from)
{
    qsizetype keep = shared_.size();
    while (keep > 0 && shared_[keep - 1].Cell >= from) --keep;
    shared_.resize_down(keep);
}

void CellStore::EndLongCell()
{
    if (!openLong_) {
        openLong_ = true;
        openLongStart_ = longEnds_.size();
        for (qsizetype i = qsizetype(openFirstEnd_); i < ends_.size(); ++i) longEnds_.push_back(ends_[i]);
    }
    longEnds_.push_back(uint32_t(openLength_));
    ends_.push_back(0);  // the cell's place among all cells
}

void CellStore::DropLong(uint64_t from)
{
    while (!longRows_.empty() && longRows_.back().first >= from) {
        longEnds_.resize_down(longRows_.back().second);
        longRows_.pop_back();
    }
}

uint32_t CellStore::LongEnd(const Row& row, qsizetype column) const
{
    const auto found =
        std::lower_bound(longRows_.begin(), longRows_.end(), row.FirstEnd,
                         [](const std::pair<uint64_t, qsizetype>& r, uint64_t first) { return r.first < first; });
    Q_ASSERT(found != longRows_.end() && found->first == row.FirstEnd);
    return longEnds_[found->second + column];
}

void CellStore::DropOpenRow()
{
    if (openLong_) longEnds_.resize_down(openLongStart_);
    openLong_ = false;
    DropShared(openFirstEnd_);
    ends_.resize_down(qsizetype(openFirstEnd_));
    if (!blocks_.empty()) blocks_.back().Used = openStart_;
    openLength_ = 0;
    openBlank_ = true;
    openWide_ = false;
}

void CellStore::Truncate(qsizetype count)
{
    DropOpenRow();
    if (count >= Rows()) return;
    const Row first = rows_[count];
    rows_.resize_down(count);
    DropShared(first.FirstEnd);
    DropLong(first.FirstEnd);
    ends_.resize_down(qsizetype(first.FirstEnd));
    blocks_.resize(size_t(first.Block & BlockOf) + 1);
    blocks_.back().Used = first.Start;
    openFirstEnd_ = first.FirstEnd;
    openStart_ = first.Start;
}

qsizetype CellStore::CellCount(qsizetype row) const
{
    const uint64_t next = row + 1 < Rows() ? rows_[row + 1].FirstEnd : openFirstEnd_;
    return qsizetype(next - rows_[row].FirstEnd);
}

QAnyStringView CellStore::Cell(qsizetype row, qsizetype column) const
{
    if (column < 0 || column >= CellCount(row)) return {};
    const Row& r = rows_[row];
    const qsizetype first = qsizetype(r.FirstEnd) + column;
    const uint32_t begin = column == 0 ? 0 : End(r, column - 1);
    const uint32_t end = End(r, column);
    if (end == begin && shared_.size() > 0) {
        // Only cells without characters of their own may be shared ones.
        qsizetype low = 0, high = shared_.size();
        while (low < high) {
            const qsizetype middle = low + (high - low) / 2;
            if (shared_[middle].Cell < uint64_t(first))
                low = middle + 1;
            else
                high = middle;
        }
        if (low < shared_.size() && shared_[low].Cell == uint64_t(first)) return sharedTexts_[shared_[low].Text];
    }
    const char* const text = blocks_[r.Block & BlockOf].Text + r.Start;
    if (r.Block & WideRow) return QStringView(reinterpret_cast<const char16_t*>(text) + begin, qsizetype(end - begin));
    return QLatin1StringView(text + begin, qsizetype(end - begin));
}

void CellStore::Cells(qsizetype row, QAnyStringView* cells, qsizetype count) const
{
    const qsizetype held = std::clamp<qsizetype>(CellCount(row), 0, std::max<qsizetype>(count, 0));
    const Row& r = rows_[row];
    const char* const text = held > 0 ? blocks_[r.Block & BlockOf].Text + r.Start : nullptr;
    const bool wide = r.Block & WideRow;
    uint32_t begin = 0;
    for (qsizetype column = 0; column < held; ++column) {
        const uint32_t end = End(r, column);
        if (end == begin && shared_.size() > 0)
            cells[column] = Cell(row, column);
        else if (wide)
            cells[column] = QStringView(reinterpret_cast<const char16_t*>(text) + begin, qsizetype(end - begin));
        else
            cells[column] = QLatin1StringView(text + begin, qsizetype(end - begin));
        begin = end;
    }
    for (qsizetype column = held; column < count; ++column) cells[column] = {};
}

qint64 CellStore::Bytes() const
{
    qint64 bytes = rows_.Bytes() + ends_.Bytes() + longEnds_.Bytes() + shared_.Bytes() + sharedBytes_
        + qint64(blocks_.capacity() * sizeof(Block)) + qint64(longRows_.capacity() * sizeof(longRows_[0]));
    for (const Block& b : blocks_) bytes += qint64(b.Capacity);
    return bytes;
}

DataRows::DataRows(const QList<QStringList>& rows)
{
    for (const QStringList& row : rows) append(row);
}

DataRows::DataRows(std::shared_ptr<CellStore> store, qsizetype width)
    : store_(std::move(store)),
      count_(store_ ? store_->Rows() : 0),
      width_(width)
{}

qsizetype DataRows::CellCount(qsizetype row) const
{
    return std::max(width_, store_->CellCount(Position(row)));
}

QAnyStringView DataRows::CellView(qsizetype row, qsizetype column) const
{
    return store_->Cell(Position(row), column);
}

void DataRows::CellViews(qsizetype row, QAnyStringView* cells, qsizetype count) const
{
    store_->Cells(Position(row), cells, count);
}

QStringList DataRows::at(qsizetype row) const
{
    Q_ASSERT(row >= 0 && row < size());
    const qsizetype position = Position(row);
    const qsizetype held = store_->CellCount(position);
    QStringList cells;
    cells.reserve(std::max(width_, held));
    for (qsizetype c = 0; c < held; ++c) cells.append(store_->Cell(position, c).toString());
    for (qsizetype c = held; c < width_; ++c) cells.append(QString());
    return cells;
}

CellStore& DataRows::Own()
{
    const bool whole = store_ && !selection_ && first_ == 0 && count_ == store_->Rows();
    if (whole && store_.use_count() == 1) return *store_;
    auto own = std::make_shared<CellStore>();
    for (qsizetype r = 0; r < size(); ++r) {
        const qsizetype position = Position(r);
        for (qsizetype c = 0, n = store_->CellCount(position); c < n; ++c)
            own->AddCell(store_->Cell(position, c).toString());
        own->EndRow();
    }
    store_ = std::move(own);
    selection_.reset();
    first_ = 0;
    count_ = store_->Rows();
    return *store_;
}

void DataRows::append(const QStringList& row)
{
    CellStore& store = Own();
    for (const QString& cell : row) store.AddCell(cell);
    store.EndRow();
    ++count_;
}

void DataRows::resize(qsizetype count)
{
    if (count < size()) {
        *this = first(count);
        return;
    }
    while (size() < count) append(QStringList());
}

DataRows DataRows::Select(const std::vector<int32_t>& positions) const
{
    auto selection = std::make_shared<std::vector<qsizetype>>();
    selection->reserve(positions.size());
    for (const int32_t p : positions) {
        Q_ASSERT(p >= 0 && p < size());
        selection->push_back(Position(p));
    }
    DataRows rows;
    rows.store_ = store_;
    rows.width_ = width_;
    rows.selection_ = std::move(selection);
    return rows;
}

DataRows DataRows::mid(qsizetype position, qsizetype count) const
{
    position = std::clamp<qsizetype>(position, 0, size());
    if (count < 0 || count > size() - position) count = size() - position;
    DataRows rows = *this;
    if (selection_) {
        rows.selection_ = std::make_shared<std::vector<qsizetype>>(selection_->begin() + position,
                                                                   selection_->begin() + position + count);
    } else {
        rows.first_ = first_ + position;
        rows.count_ = count;
    }
    return rows;
}

DataRows DataRows::first(qsizetype count) const
{
    return mid(0, count);
}

QList<QStringList> DataRows::ToList() const
{
    QList<QStringList> list;
    list.reserve(size());
    for (qsizetype r = 0; r < size(); ++r) list.append(at(r));
    return list;
}

bool DataRows::operator==(const DataRows& other) const
{
    if (size() != other.size()) return false;
    for (qsizetype r = 0; r < size(); ++r) {
        const qsizetype n = CellCount(r);
        if (n != other.CellCount(r)) return false;
        for (qsizetype c = 0; c < n; ++c)
            if (CellView(r, c) != other.CellView(r, c)) return false;
    }
    return true;
}

int32_t DataTableResult::IndexOf(const std::optional<QString>& name) const
{
    if (!name) return -1;
    for (qsizetype i = 0; i < Columns.size(); ++i)
        if (Columns[i].compare(*name, Qt::CaseInsensitive) == 0) return static_cast<int32_t>(i);
    return -1;
}

TextMap DataTableResult::Record(int32_t rowIndex) const
{
    TextMap record;
    for (qsizetype i = 0; i < Columns.size(); ++i) record[Columns[i]] = Rows.Cell(rowIndex, i);
    return record;
}

}  // namespace TarelBarcode::Data
