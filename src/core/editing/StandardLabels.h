#pragma once

#include "core/model/BarcodeOptions.h"
#include "core/model/EnumNames.h"
#include "core/model/LabelDocument.h"
#include "core/model/Units.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {

TAREL_ENUM(StandardCategory, Shipping, Logistics, Product, ShelfPrice, Pharmacy, Jewelry, Address, LetterSheet, A4Sheet)
TAREL_ENUM(StandardContent, Shipping, Sscc, Product, ShelfPrice, Pharmacy, Jewelry, Address)

// A sheet of labels; lengths in micrometres.
struct StandardSheet {
    int32_t PaperWidth = 0;
    int32_t PaperHeight = 0;
    int32_t Columns = 1;
    int32_t Rows = 1;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t HorizontalGap = 0;
    int32_t VerticalGap = 0;

    int32_t PerSheet() const { return Columns * Rows; }
    bool operator==(const StandardSheet&) const = default;
};

// One entry of the gallery of standard labels.
struct StandardLabel {
    QString Id;
    StandardCategory Category = StandardCategory::Address;
    StandardContent Content = StandardContent::Address;
    int32_t Width = 0;
    int32_t Height = 0;
    LengthUnit Unit = LengthUnit::Millimeter;
    std::optional<StandardSheet> Sheet;  // none for a roll

    bool IsSheet() const { return Sheet.has_value(); }
    bool operator==(const StandardLabel&) const = default;
};

class StandardLabels {
public:
    static const std::vector<StandardLabel>& All();
    // The entry with that id, or null.
    static const StandardLabel* Find(const QString& id);

    // A new document with the entry's sample design, scaled to the size asked (at least 1000 µm
    // each way) and laid out on the given sheet, else the entry's own.
    static LabelDocument Create(const StandardLabel& standard, std::optional<int32_t> width = std::nullopt,
                                std::optional<int32_t> height = std::nullopt,
                                const std::optional<StandardSheet>& sheet = std::nullopt);
    // The label size of the set-up stays; margins close the sheet around the grid.
    static void ApplySheet(LabelSetup& setup, const std::optional<StandardSheet>& sheet);
    static bool Fits(const StandardSheet& sheet, int32_t width, int32_t height);

    // Modules a sample barcode of the design takes, from its value alone.
    static int32_t Modules(Symbology symbology, const QString& value);
};

}  // namespace TarelBarcode::Core
