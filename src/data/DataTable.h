#pragma once

#include "core/model/DataSourceBinding.h"
#include "core/model/PrintJob.h"

#include <QAnyStringView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace TarelBarcode::Data {

using Core::TextMap;

// A data filter with its value worked out for one job.
struct ResolvedFilter {
    QString Field;
    Core::DataFilterOperator Operator = Core::DataFilterOperator::Equals;
    QString Value;
    Core::FilterJoin Join = Core::FilterJoin::And;
    bool operator==(const ResolvedFilter&) const = default;

    // An Or opens a new group; everything else joins the current one (the first filter's join
    // does not matter). A row passes when every filter of some group holds.
    static std::vector<std::vector<ResolvedFilter>> Groups(const std::vector<ResolvedFilter>& filters);
};

struct DataReadRequest {
    Core::DataSourceBinding Binding;
    std::optional<QString> Password;
    std::vector<ResolvedFilter> Filters;
    TextMap Parameters;  // placeholder name -> value, names ignore case
    int32_t MaxRows = 1;
    bool operator==(const DataReadRequest&) const = default;
};

// Cells written row by row: the characters of a row's cells lie side by side in a block shared
// by many rows, each cell known by where it ends. A million-row file costs a few large blocks
// instead of a heap string per cell. A row is kept one byte a character (Latin-1) while all its
// characters fit and two (UTF-16) from the first that does not; cells are read as the text kept.
class CellStore {
public:
    CellStore() = default;
    CellStore(const CellStore&) = delete;
    CellStore& operator=(const CellStore&) = delete;

    // To the open cell of the open row.
    void Append(const QChar* text, qsizetype length)
    {
        if (length <= 0) return;
        const char16_t* const t = reinterpret_cast<const char16_t*>(text);
        if (!openWide_) {
            if (blocks_.empty() || blocks_.back().Capacity - blocks_.back().Used < length) MakeRoom(length);
            Block& block = blocks_.back();
            char* const out = block.Text + block.Used;
            char16_t bits = 0;
            for (qsizetype i = 0; i < length; ++i) {
                bits |= t[i];
                out[i] = char(t[i]);
            }
            if (bits <= 0xFF) {
                block.Used += length;
                openLength_ += length;
                openBlank_ = false;
                return;
            }
            Widen(length);
        }
        const qsizetype bytes = 2 * length;
        if (blocks_.back().Capacity - blocks_.back().Used < bytes) MakeRoom(bytes);
        Block& block = blocks_.back();
        std::memcpy(block.Text + block.Used, t, size_t(bytes));
        block.Used += bytes;
        openLength_ += length;
        openBlank_ = false;
    }
    void Append(QStringView text) { Append(text.data(), text.size()); }
    // Latin-1 characters, one byte each, to the open cell of the open row.
    void AppendLatin1(const char* text, qsizetype length)
    {
        if (length <= 0) return;
        if (!openWide_) {
            if (blocks_.empty() || blocks_.back().Capacity - blocks_.back().Used < length) MakeRoom(length);
            Block& block = blocks_.back();
            std::memcpy(block.Text + block.Used, text, size_t(length));
            block.Used += length;
        } else {
            if (blocks_.back().Capacity - blocks_.back().Used < 2 * length) MakeRoom(2 * length);
            Block& block = blocks_.back();
            char16_t* const out = reinterpret_cast<char16_t*>(block.Text + block.Used);
            for (qsizetype i = 0; i < length; ++i) out[i] = uchar(text[i]);
            block.Used += 2 * length;
        }
        openLength_ += length;
        openBlank_ = false;
    }
    void EndCell()
    {
        if (openLength_ > ShortEnd || openLong_)
            EndLongCell();
        else
            ends_.push_back(uint16_t(openLength_));
    }
    void AddCell(QStringView text)
    {
        Append(text);
        EndCell();
    }
    // The texts cells may share instead of holding a copy each (a workbook's shared strings).
    void SetShared(QStringList texts);
    // A cell holding the shared text at that index.
    void AddShared(qsizetype index);
    void EndRow();
    // The open row and its cells go.
    void DropOpenRow();
    // Cells of the open row so far, and whether all of them are empty.
    qsizetype OpenCells() const { return qsizetype(ends_.size() - openFirstEnd_); }
    bool OpenRowBlank() const { return openBlank_; }
    // Rows from count on go.
    void Truncate(qsizetype count);

    qsizetype Rows() const { return qsizetype(rows_.size()); }
    qsizetype CellCount(qsizetype row) const;
    // Latin-1 or UTF-16 as kept; QString where it is shown.
    QAnyStringView Cell(qsizetype row, qsizetype column) const;
    // The row's first count cells as Cell gives them, into cells: one look-up of the row for all.
    void Cells(qsizetype row, QAnyStringView* cells, qsizetype count) const;
    // Memory the cells hold, reserved room included.
    qint64 Bytes() const;

private:
    // Memory mapped on its own, on huge pages where the kernel has them: a first touch of each
    // costs one fault instead of one per small page.
    static void* MapLarge(size_t bytes);
    static void UnmapLarge(void* memory, size_t bytes);
    // Fixed pages, so that growing never copies what is there (nor needs twice the room): small
    // ones first (most tables are a few rows), then large mapped ones.
    template <typename T>
    class Pages {
    public:
        static constexpr int Shift = 14;
        static_assert((sizeof(T) & (sizeof(T) - 1)) == 0);
        // 4 MiB in small pages, then pages of one huge page each.
        static constexpr qsizetype SmallEntries = (qsizetype(4) << 20) / qsizetype(sizeof(T));
        static constexpr int SmallPages = int(SmallEntries >> Shift);
        static constexpr int LargeShift = std::countr_zero((size_t(2) << 20) / sizeof(T));
        Pages() = default;
        Pages(const Pages&) = delete;
        Pages& operator=(const Pages&) = delete;
        ~Pages()
        {
            for (T* page : large_) UnmapLarge(page, LargeBytes);
        }
        void push_back(T value)
        {
            if (size_ == Capacity()) Grow();
            (*this)[size_] = value;
            ++size_;
        }
        const T& operator[](qsizetype i) const
        {
            if (i < SmallEntries) return small_[size_t(i >> Shift)][i & ((1 << Shift) - 1)];
            i -= SmallEntries;
            return large_[size_t(i >> LargeShift)][i & ((qsizetype(1) << LargeShift) - 1)];
        }
        T& operator[](qsizetype i) { return const_cast<T&>(std::as_const(*this)[i]); }
        qsizetype size() const { return size_; }
        void resize_down(qsizetype n)
        {
            size_ = n;
            small_.resize(size_t((std::min(n, SmallEntries) + (1 << Shift) - 1) >> Shift));
            const qsizetype large =
                n > SmallEntries ? (n - SmallEntries + (qsizetype(1) << LargeShift) - 1) >> LargeShift : 0;
            while (qsizetype(large_.size()) > large) {
                UnmapLarge(large_.back(), LargeBytes);
                large_.pop_back();
            }
        }
        qint64 Bytes() const
        {
            return qint64(small_.size()) * (qint64(sizeof(T)) << Shift) + qint64(large_.size()) * qint64(LargeBytes);
        }

    private:
        static constexpr size_t LargeBytes = sizeof(T) << LargeShift;
        qsizetype Capacity() const
        {
            return (qsizetype(small_.size()) << Shift) + (qsizetype(large_.size()) << LargeShift);
        }
        void Grow()
        {
            if (small_.size() < size_t(SmallPages))
                small_.push_back(std::make_unique_for_overwrite<T[]>(1 << Shift));
            else
                large_.push_back(static_cast<T*>(MapLarge(LargeBytes)));
        }
        std::vector<std::unique_ptr<T[]>> small_;
        std::vector<T*> large_;
        qsizetype size_ = 0;
    };
    struct Row {
        uint64_t FirstEnd;  // index of its first cell's end
        uint32_t Block;  // with WideRow set for a row of two bytes a character, LongRow for a long one
        uint32_t Start;  // of its bytes in the block
    };
    static constexpr uint32_t WideRow = uint32_t(1) << 31;
    // A row whose cells end past ShortEnd: its ends are kept whole apart (see longEnds_).
    static constexpr uint32_t LongRow = uint32_t(1) << 30;
    static constexpr uint32_t BlockOf = ~(WideRow | LongRow);
    static constexpr qsizetype ShortEnd = 0xFFFF;
    // Bytes; a large block is mapped on its own, on huge pages where the kernel has them, so that
    // filling it costs few faults.
    struct Block {
        Block() = default;
        explicit Block(qsizetype capacity);
        Block(Block&& other) noexcept { *this = std::move(other); }
        Block& operator=(Block&& other) noexcept;
        ~Block();
        char* Text = nullptr;
        qsizetype Capacity = 0;
        qsizetype Used = 0;
        bool Mapped = false;
    };
    // A cell of no characters of its own that reads as a shared text.
    struct SharedCell {
        uint64_t Cell;  // index of its end
        uint32_t Text;
    };
    // Room for this many more bytes of the open row, which moves to a new block if it must.
    void MakeRoom(qsizetype length);
    // The open row turns to two bytes a character, with room for this many more characters.
    void Widen(qsizetype length);
    // A new block for the open row and this many bytes more, the row widened on its way if asked.
    void NewBlock(qsizetype length, bool widen);
    // Shared cells from the cell index on go.
    void DropShared(uint64_t from);
    // The open row's cell ends past ShortEnd: the row's ends from now on go to longEnds_ too.
    void EndLongCell();
    // Long rows from the one whose first cell is at that index on go.
    void DropLong(uint64_t from);
    // Where a cell of the row ends, counted from the row's start.
    uint32_t End(const Row& row, qsizetype column) const
    {
        const qsizetype cell = qsizetype(row.FirstEnd) + column;
        if (!(row.Block & LongRow)) return ends_[cell];
        return LongEnd(row, column);
    }
    uint32_t LongEnd(const Row& row, qsizetype column) const;

    std::vector<Block> blocks_;
    Pages<Row> rows_;
    // Each cell's end, counted from its row's start: two bytes hold it in all but rows of more
    // than ShortEnd characters, so that a large table fills half the pages.
    Pages<uint16_t> ends_;
    // The ends of the long rows, whole, and where each such row's start in it, by its first cell.
    Pages<uint32_t> longEnds_;
    std::vector<std::pair<uint64_t, qsizetype>> longRows_;
    bool openLong_ = false;
    qsizetype openLongStart_ = 0;
    QStringList sharedTexts_;
    qint64 sharedBytes_ = 0;
    Pages<SharedCell> shared_;  // in cell order
    uint64_t openFirstEnd_ = 0;
    qsizetype openStart_ = 0;  // of the open row in the last block
    qsizetype openLength_ = 0;  // characters
    bool openBlank_ = true;
    bool openWide_ = false;
};

// Rows of text cells. Copies share their cells, and so do a table's filtered, sorted or cut
// forms; a row is made into a list only when it is asked for as one. A row that holds fewer cells
// than the table's width reads as padded with empty texts.
class DataRows {
public:
    DataRows() = default;
    DataRows(const QList<QStringList>& rows);
    DataRows(std::initializer_list<QStringList> rows) : DataRows(QList<QStringList>(rows)) {}
    // What a store holds, each row read as at least width cells.
    DataRows(std::shared_ptr<CellStore> store, qsizetype width = 0);

    qsizetype size() const { return selection_ ? qsizetype(selection_->size()) : count_; }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    bool empty() const { return isEmpty(); }

    // The row as a list of its cells.
    QStringList at(qsizetype row) const;
    QStringList operator[](qsizetype row) const { return at(row); }
    QStringList first() const { return at(0); }
    QStringList last() const { return at(size() - 1); }
    qsizetype CellCount(qsizetype row) const;
    // One cell; empty past the row's cells (or a negative column).
    QString Cell(qsizetype row, qsizetype column) const { return CellView(row, column).toString(); }
    // The cell where it is kept (Latin-1 or UTF-16): valid while these rows or a copy of them live.
    QAnyStringView CellView(qsizetype row, qsizetype column) const;
    // The row's first count cells as CellView gives them, into cells.
    void CellViews(qsizetype row, QAnyStringView* cells, qsizetype count) const;

    void append(const QStringList& row);
    void push_back(const QStringList& row) { append(row); }
    void reserve(qsizetype) {}
    // Rows with fewer cells read as padded with empty texts to this many.
    void SetWidth(qsizetype width) { width_ = width; }
    // Cut to count rows, or grown with empty ones.
    void resize(qsizetype count);
    // The rows at these positions in this order, sharing the cells.
    DataRows Select(const std::vector<int32_t>& positions) const;
    // The first count rows (all when fewer), sharing the cells.
    DataRows first(qsizetype count) const;
    DataRows mid(qsizetype position, qsizetype count = -1) const;
    QList<QStringList> ToList() const;
    // Memory of the cells behind these rows.
    qint64 Bytes() const { return store_ ? store_->Bytes() : 0; }

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = QStringList;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QStringList;
        const_iterator() = default;
        const_iterator(const DataRows* rows, qsizetype at) : rows_(rows), at_(at) {}
        QStringList operator*() const { return rows_->at(at_); }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++at_;
            return old;
        }
        const_iterator& operator--()
        {
            --at_;
            return *this;
        }
        const_iterator& operator+=(difference_type n)
        {
            at_ += n;
            return *this;
        }
        const_iterator operator+(difference_type n) const { return {rows_, at_ + n}; }
        const_iterator operator-(difference_type n) const { return {rows_, at_ - n}; }
        difference_type operator-(const const_iterator& other) const { return at_ - other.at_; }
        QStringList operator[](difference_type n) const { return rows_->at(at_ + n); }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }
        auto operator<=>(const const_iterator& other) const { return at_ <=> other.at_; }

    private:
        const DataRows* rows_ = nullptr;
        qsizetype at_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    bool operator==(const DataRows& other) const;
    bool operator==(const QList<QStringList>& other) const { return *this == DataRows(other); }

private:
    qsizetype Position(qsizetype row) const
    {
        return selection_ ? qsizetype((*selection_)[size_t(row)]) : first_ + row;
    }
    // A store of its own that ends with these rows, for appending.
    CellStore& Own();

    std::shared_ptr<CellStore> store_;
    // Either the store's rows first_ .. first_ + count_ or those the selection names.
    std::shared_ptr<const std::vector<qsizetype>> selection_;
    qsizetype first_ = 0;
    qsizetype count_ = 0;
    qsizetype width_ = 0;
};

// Rows of a source as text. Built once and not changed afterwards.
struct DataTableResult {
    QStringList Columns;
    DataRows Rows;  // a row may hold fewer cells than there are columns
    std::optional<QString> SnapshotReason;
    bool Truncated = false;
    bool Filtered = false;  // filters, sort and limit already applied
    bool FromSnapshot = false;
    QDateTime SnapshotTakenAt;

    // First column equal to the name ignoring case; -1 for none.
    int32_t IndexOf(const std::optional<QString>& name) const;
    // Column name -> cell; the later of two equal names wins, missing cells are empty.
    TextMap Record(int32_t rowIndex) const;
};

}  // namespace TarelBarcode::Data
