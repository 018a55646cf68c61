#pragma once

#include "core/barcodes/BarcodeData.h"
#include "core/model/EnumNames.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {

// One dark bar of a linear or postal symbol. Start and Width in modules from the left edge;
// Top and Bottom as fractions of the bar height (a full bar is 0 to 1).
struct Bar {
    double Start = 0;
    double Width = 0;
    double Top = 0;
    double Bottom = 1;
    bool operator==(const Bar&) const = default;
};

TAREL_ENUM(BarcodeSymbolKind, Linear, Matrix, Stacked, MaxiCode)

// Modules of a two-dimensional or stacked symbol, rows by columns, true = dark.
class ModuleMatrix {
public:
    ModuleMatrix(int32_t rows, int32_t columns)
        : rows_(rows),
          columns_(columns),
          cells_(static_cast<size_t>(rows) * static_cast<size_t>(columns), 0)
    {}
    int32_t Rows() const { return rows_; }
    int32_t Columns() const { return columns_; }
    bool operator()(int32_t row, int32_t column) const { return cells_[Index(row, column)] != 0; }
    void Set(int32_t row, int32_t column, bool dark) { cells_[Index(row, column)] = dark ? 1 : 0; }
    bool operator==(const ModuleMatrix&) const = default;

private:
    size_t Index(int32_t row, int32_t column) const
    {
        return static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column);
    }
    int32_t rows_;
    int32_t columns_;
    std::vector<uint8_t> cells_;
};

// Physical size of a symbol of fixed size, micrometres.
struct SymbolSize {
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const SymbolSize&) const = default;
};

// What BarcodeEncoder makes of a barcode object: bars, or a module matrix.
struct BarcodeSymbol {
    BarcodeSymbolKind Kind = BarcodeSymbolKind::Linear;
    std::vector<Bar> Bars;  // linear and postal symbols only
    std::optional<ModuleMatrix> Modules;  // every other kind
    QString Text;  // human-readable text of a linear symbol, else ""
    std::optional<PreparedBarcode> Invalid;  // only on the placeholder of invalid data
    double Width = 0;  // modules
    int32_t RowHeight = 1;  // stacked symbols: one module row, in module widths
    bool IsApproximate = false;  // a look-alike, not a decodable symbol
    std::optional<SymbolSize> FixedSize;

    // The matrix's column count, else Width rounded up (saturated).
    int32_t Columns() const;
};

}  // namespace TarelBarcode::Core
