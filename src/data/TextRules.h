#pragma once

#include <QString>

namespace TarelBarcode::Data {

// Cell comparisons of in-memory filtering and sorting.
namespace TextRules {

// Numbers when both trimmed texts read as invariant decimals, else linguistic order ignoring
// case and accents. -1, 0 or 1.
int CompareValues(const QString& a, const QString& b);
// Trimmed texts equal ignoring case (accents count).
bool EqualTexts(const QString& a, const QString& b);
// Case and accents folded away, for Contains and StartsWith.
QString Folded(const QString& text);

}  // namespace TextRules

}  // namespace TarelBarcode::Data
