/*
 * Keeps the two lists that go with compiled code: warnings without repeats, and label ends in
 * increasing order. PrintWarnings searches short lists directly and long ones through Index, whose
 * hash sets catch up with the list before each lookup. Label ends go through AddLabelEnd, also
 * when AppendLabelEnds shifts them by an offset, and CloseLabelEnds comes last, once the data's
 * size is known.
 */
#include "core/languages/CompileResult.h"

#include <QHashFunctions>

#include <algorithm>
#include <limits>

namespace TarelBarcode::Core {

bool CompileResult::HasErrors() const
{
    return std::any_of(Warnings.begin(), Warnings.end(),
                       [](const PrintWarning& w) { return w.Severity == WarningSeverity::Error; });
}

bool PrintWarnings::Add(std::vector<PrintWarning>& list, const PrintWarning& warning)
{
    if (std::find(list.begin(), list.end(), warning) != list.end()) return false;
    // The characters a printer font lacks are told once an object: by the first value that holds some.
    if (warning.Code == WarningCode::PrinterFontMissingCharacters
        && std::any_of(list.begin(), list.end(), [&](const PrintWarning& w) {
               return w.Code == warning.Code && w.ObjectName == warning.ObjectName;
           }))
        return false;
    list.push_back(warning);
    return true;
}

void PrintWarnings::Merge(std::vector<PrintWarning>& list, const std::vector<PrintWarning>& more)
{
    // Short lists are searched; long ones indexed once.
    constexpr size_t few = 16;
    if (list.size() < few && more.size() < few) {
        for (const auto& w : more) Add(list, w);
        return;
    }
    Index index;
    for (const auto& w : more) index.Add(list, w);
}

size_t PrintWarnings::Index::Hash::operator()(const PrintWarning& w) const
{
    // Whether each optional holds a value is hashed as well, so an absent name and an empty one
    // start from different seeds.
    size_t seed = qHashMulti(0, static_cast<int>(w.Code), static_cast<int>(w.Severity), w.ObjectName.has_value(),
                             w.Argument.has_value());
    if (w.ObjectName) seed = qHash(*w.ObjectName, seed);
    if (w.Argument) seed = qHash(*w.Argument, seed);
    return seed;
}

void PrintWarnings::Index::Take(const PrintWarning& w)
{
    listed_.insert(w);
    // Severity and argument stay blank in this key, so Add finds the object again whatever
    // characters the next warning names.
    if (w.Code == WarningCode::PrinterFontMissingCharacters)
        fontless_.insert(PrintWarning{w.Code, {}, w.ObjectName, {}});
}

void PrintWarnings::Index::Follow(const std::vector<PrintWarning>& list)
{
    // Only a shorter length shows that the tail was dropped, so the list must not be edited in
    // place, or cut and regrown, between two calls.
    if (list.size() < followed_) {
        listed_.clear();
        fontless_.clear();
        followed_ = 0;
    }
    for (; followed_ < list.size(); ++followed_) Take(list[followed_]);
}

bool PrintWarnings::Index::Add(std::vector<PrintWarning>& list, const PrintWarning& warning)
{
    Follow(list);
    if (listed_.contains(warning)) return false;
    if (warning.Code == WarningCode::PrinterFontMissingCharacters
        && fontless_.contains(PrintWarning{warning.Code, {}, warning.ObjectName, {}}))
        return false;
    list.push_back(warning);
    Take(warning);
    // Counts the warning just taken, or the next Follow would take it again.
    ++followed_;
    return true;
}

void AddLabelEnd(std::vector<LabelEnd>& ends, qsizetype end, int64_t labels)
{
    // With a last end of 100 bytes and 2 labels, adding 3 labels at 100 makes it 5 labels. The sum
    // is widened first, so it saturates instead of overflowing.
    if (!ends.empty() && ends.back().End >= end)
        ends.back().Labels = SaturatedCount(int64_t{ends.back().Labels} + labels);
    else
        ends.push_back({end, SaturatedCount(labels)});
}

void AppendLabelEnds(std::vector<LabelEnd>& ends, const std::vector<LabelEnd>& more, qsizetype offset)
{
    for (const LabelEnd& e : more) AddLabelEnd(ends, offset + e.End, e.Labels);
}

void CloseLabelEnds(std::vector<LabelEnd>& ends, qsizetype size)
{
    // Code without any label end gets none here either.
    if (!ends.empty() && ends.back().End < size) ends.push_back({size, 0});
}

int32_t SaturatedCount(int64_t count)
{
    constexpr int64_t max = std::numeric_limits<int32_t>::max();
    constexpr int64_t min = std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::clamp(count, min, max));
}

}  // namespace TarelBarcode::Core
