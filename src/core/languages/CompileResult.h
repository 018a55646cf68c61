#pragma once

#include "core/model/PrintWarning.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

namespace TarelBarcode::Core {

// Where a piece of code that prints Labels labels ends in Data: none of them prints before every
// byte up to End reached the printer, and the bytes after End print none of them. A format whose
// printer-side quantity prints n labels is one end of n; a row or sheet of several labels is one
// end of the labels it holds.
struct LabelEnd {
    qsizetype End = 0;
    int32_t Labels = 0;
    bool operator==(const LabelEnd&) const = default;
};

// Adds the end of code that prints labels more: code that added no bytes goes with the end before.
void AddLabelEnd(std::vector<LabelEnd>& ends, qsizetype end, int64_t labels);
// Appends the ends of code that was appended at offset, in order.
void AppendLabelEnds(std::vector<LabelEnd>& ends, const std::vector<LabelEnd>& more, qsizetype offset);
// Bytes after the last label (a clean-up) are an end of no labels, so that the last end is the
// data's size, as a stream sends them.
void CloseLabelEnds(std::vector<LabelEnd>& ends, qsizetype size);

// The printer code of one compile. Text is for showing only: it may name control bytes
// ("<ESC>") and stand in for image bytes, so whatever saves or sends code uses Data.
struct CompileResult {
    QByteArray Data;
    QString Text;
    std::vector<PrintWarning> Warnings;
    std::optional<QString> StoredFormat;  // the code that stores the format (ZPL storage mode)
    std::optional<QString> Recall;  // the code that prints from the stored format
    // In order, increasing, the last one Data's size; their labels add up to what Data prints
    // (JobCompiler::PrintedLabels of a whole job). Bytes before the first label (a header, stored
    // pictures) belong to it; a clean-up after the last is an end of none.
    // A stored format's ends lie in Data as well: the format, where the job includes it, then the
    // recall, each set's; the format prints nothing, so the first end is past it. That is the
    // code StoreAndPrint sends. PrinterTalk::CodeToSend gives each form's code with the ends in
    // its own bytes: the recall's alone for Recall, none for Store.
    std::vector<LabelEnd> LabelEnds;

    bool HasErrors() const;
    bool operator==(const CompileResult&) const = default;
};

// Warning lists keep the order of first occurrence and hold each warning once, and an object's
// missing printer-font characters once.
class PrintWarnings {
public:
    // False when an equal warning was already listed (or the object's missing characters).
    static bool Add(std::vector<PrintWarning>& list, const PrintWarning& warning);
    static void Merge(std::vector<PrintWarning>& list, const std::vector<PrintWarning>& more);

    // The warnings of one list by value, so that a list of thousands (a warning for each of a
    // label's pictures) looks each new one up at once. It follows the list as it grows and as
    // its tail is dropped; a list swapped for another takes its index with it.
    class Index {
    public:
        bool Add(std::vector<PrintWarning>& list, const PrintWarning& warning);

    private:
        struct Hash {
            size_t operator()(const PrintWarning& w) const;
        };
        void Follow(const std::vector<PrintWarning>& list);
        void Take(const PrintWarning& w);

        std::unordered_set<PrintWarning, Hash> listed_;
        // Objects told of missing printer-font characters: the code and the name alone.
        std::unordered_set<PrintWarning, Hash> fontless_;
        size_t followed_ = 0;  // the list's warnings indexed, from its first
    };
};

// Label counts are worked out in 64 bits; an interface that returns 32 bits saturates
// instead of wrapping to a negative count.
int32_t SaturatedCount(int64_t count);

}  // namespace TarelBarcode::Core
