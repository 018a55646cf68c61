#pragma once

#include "core/model/DataSourceBinding.h"
#include "core/model/EnumNames.h"
#include "core/model/LabelObjects.h"
#include "core/model/RfidTag.h"
#include "core/model/Units.h"
#include "core/model/Variables.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {

TAREL_ENUM(LabelOrientation, Portrait, Landscape)
TAREL_ENUM(MediaKind, Roll, Sheet)
TAREL_ENUM(StartCorner, TopLeft, TopRight, BottomLeft, BottomRight)
TAREL_ENUM(FillDirection, Horizontal, Vertical)
TAREL_ENUM(GridFill, Consecutive, SameInRow)
TAREL_ENUM(MediaSensing, Gap, BlackMark, Continuous)
TAREL_ENUM(PrintMethod, DirectThermal, ThermalTransfer)
TAREL_ENUM(PrinterMemory, Dram, Flash, Card)

struct Margins {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    Margins() = default;
    Margins(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : Left(left),
          Top(top),
          Right(right),
          Bottom(bottom)
    {}
    bool operator==(const Margins&) const = default;
};

struct LabelGrid {
    int32_t Columns = 1;  // below 2 counts as 1
    int32_t Rows = 1;  // below 2 counts as 1
    int32_t HorizontalGap = 0;
    int32_t VerticalGap = 0;
    Core::StartCorner StartCorner = Core::StartCorner::TopLeft;
    FillDirection Direction = FillDirection::Horizontal;
    GridFill Fill = GridFill::Consecutive;
    bool operator==(const LabelGrid&) const = default;
};

struct LabelSetup {
    int32_t Width = 100000;
    int32_t Height = 50000;
    Core::Margins Margins;
    int32_t CornerRadiusX = 0;
    int32_t CornerRadiusY = 0;
    LabelOrientation Orientation = LabelOrientation::Portrait;
    bool Rotated180 = false;
    MediaKind Media = MediaKind::Roll;
    int32_t PaperWidth = 0;
    int32_t PaperHeight = 0;
    std::optional<QString> PredefinedRoll;
    LabelGrid Grid;
    LengthUnit DisplayUnit = LengthUnit::Millimeter;
    bool operator==(const LabelSetup&) const = default;
};

struct PrinterTarget {
    std::optional<QString> ProfileName;
    QString LanguageId = QStringLiteral("zpl");
    int32_t Dpi = 203;
    bool operator==(const PrinterTarget&) const = default;
};

// None leaves the printer's own setting alone.
struct PrintDefaults {
    std::optional<int32_t> Speed;
    std::optional<int32_t> Darkness;
    std::optional<MediaSensing> Sensing;
    std::optional<PrintMethod> Method;
    bool operator==(const PrintDefaults&) const = default;
};

struct DesignStyle {
    QString Background = QStringLiteral("#FFFFFF");
    bool ShowGrid = true;
    int32_t GridSpacing = 2000;
    std::optional<int32_t> GridSpacingY;  // none: same as GridSpacing
    int32_t GridOffsetX = 0;
    int32_t GridOffsetY = 0;
    bool operator==(const DesignStyle&) const = default;
};

struct FormatStorage {
    bool Enabled = false;
    PrinterMemory Memory = PrinterMemory::Dram;
    std::optional<QString> Name;
    bool operator==(const FormatStorage&) const = default;
};

struct EmbeddedResource {
    QString Id = NewId();
    std::optional<QString> FileName;
    std::optional<QString> MediaType;
    QByteArray Data;
    bool operator==(const EmbeddedResource&) const = default;
};

// The root of one label. Copies are deep.
struct LabelDocument {
    int32_t SchemaVersion = 2;
    std::optional<QString> Name;
    std::optional<QString> Description;
    std::optional<QString> Author;
    std::optional<QDateTime> Created;
    std::optional<QDateTime> Modified;
    DesignStyle Style;
    FormatStorage Storage;
    RfidTag Rfid;
    LabelSetup Setup;
    PrinterTarget Printer;
    Core::PrintDefaults PrintDefaults;
    std::optional<DataSourceBinding> DataSource;
    VariableList Variables;
    std::vector<LookupTable> LookupTables;
    ObjectList Objects;
    std::vector<EmbeddedResource> Resources;
};

}  // namespace TarelBarcode::Core
