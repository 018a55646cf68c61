#pragma once

#include <span>

namespace TarelBarcode::UI::Localization {

// One row of the compiled-in text table.
struct TextRow {
    const char16_t* Key;
    const char16_t* Spanish;
    const char16_t* English;
};

// Every row, in table order; generated from TextTable.tsv.
std::span<const TextRow> TextTableRows();

}  // namespace TarelBarcode::UI::Localization
