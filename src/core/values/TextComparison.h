#pragma once

#include <QString>
#include <QStringView>

namespace TarelBarcode::Core {

// Names (variables, tables, keys, functions) are equal when they match character by character
// with case folded; no culture rules apply.
bool SameName(QStringView a, QStringView b);

// Linguistic order of the invariant (root) collation with case ignored: -1, 0 or 1.
int CompareIgnoringCase(const QString& a, const QString& b);

}  // namespace TarelBarcode::Core
