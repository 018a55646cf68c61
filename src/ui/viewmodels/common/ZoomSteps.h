#pragma once

#include <algorithm>
#include <cmath>

namespace TarelBarcode::UI::ViewModels {

// One zoom step of the print preview, for its buttons and its wheel alike: × 1.25 in or ÷ 1.25
// out; within 0.06 of 1 becomes 1; 3 decimals (halves to even); 0.5 .. 6.
inline double StepZoom(double zoom, bool zoomIn)
{
    double next = zoomIn ? zoom * 1.25 : zoom / 1.25;
    if (std::abs(next - 1.0) <= 0.06) next = 1.0;
    // Three decimals, halves to even: 1.5625 gives 1.562, and 1.562 × 1.25 (just above 1.9525 in
    // binary) gives 1.953.
    next = std::nearbyint(next * 1000.0) / 1000.0;
    return std::clamp(next, 0.5, 6.0);
}

}  // namespace TarelBarcode::UI::ViewModels
