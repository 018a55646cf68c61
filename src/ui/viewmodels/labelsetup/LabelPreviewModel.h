#pragma once

#include "core/model/LabelDocument.h"

#include <QString>

#include <cstdint>

namespace TarelBarcode::UI::ViewModels {

// The numbers of the media drawing beside the label properties; lengths in micrometres.
struct LabelPreviewModel {
    int32_t LabelWidth = 0;  // across the print head
    int32_t LabelHeight = 0;  // along the feed
    int32_t Columns = 1;
    int32_t Rows = 1;
    int32_t HorizontalGap = 0;
    int32_t VerticalGap = 0;
    Core::Margins Margins;
    bool Landscape = false;
    bool Rotated = false;
    int32_t CornerRadius = 0;
    bool Sheet = false;
    int32_t PaperWidth = 0;  // only for a sheet
    int32_t PaperHeight = 0;
    QString Background;

    bool operator==(const LabelPreviewModel&) const = default;
};

}  // namespace TarelBarcode::UI::ViewModels
