#pragma once

#include <cstddef>

namespace TarelBarcode::Core::ImportBounds {

// Code from outside can ask for millions of objects in a few bytes each; a label past this many is
// refused as soon as the reading gets there, before the memory for the rest is spent.
inline constexpr size_t MaxObjects = 100000;
// Notes raised while reading (a label of many texts raises one for each); the rest are only counted,
// and one note says how many were left out.
inline constexpr size_t MaxNotes = 1000;

}  // namespace TarelBarcode::Core::ImportBounds
