#include "ui/localization/TextTable.h"

namespace TarelBarcode::UI::Localization {

namespace {

const TextRow rows[] = {
#include "TextTableRows.inc"
};

}  // namespace

std::span<const TextRow> TextTableRows()
{
    return rows;
}

}  // namespace TarelBarcode::UI::Localization
