#pragma once

#include "core/editing/LabelEditing.h"

namespace TarelBarcode::Core::GroupNesting {

// Groups in groups nest at most this deep: far beyond any real label, and well inside what a
// label file reopens (each level costs the file two levels of nesting and longer indents).
inline constexpr int MaxDepth = 32;

// How many groups deep the object reaches: 0 for anything but a group, 1 for a group of those.
int DepthOf(const LabelObject& object);
// Whether a group of these objects would stay within MaxDepth.
bool CanGroup(const ObjectRefs& objects);

}  // namespace TarelBarcode::Core::GroupNesting
