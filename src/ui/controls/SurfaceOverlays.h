#pragma once

#include "ui/controls/DesignSurface.h"

class QPainter;

namespace TarelBarcode::UI::Controls {

// What the design surface draws over the label in screen pixels: the selection with its handles,
// knob, guides and angle, the chips above objects, and the rulers with the cursor's marks. It reads
// only what the surface shows through its getters.
class SurfaceOverlays {
public:
    explicit SurfaceOverlays(const DesignSurface& surface) : surface_(surface) {}

    void DrawSelection(QPainter& painter) const;
    void DrawRulers(QPainter& painter) const;
    // The chips drawn above a selected or hovered object, left to right.
    std::vector<MarkerChip> MarkerChips(const Core::LabelObject& object) const;

private:
    void DrawMarkers(QPainter& painter, const Core::LabelObject& object, const QRectF& rect) const;
    void DrawSelectionMarkers(QPainter& painter) const;
    // Above the object's top left corner, moved left as far as the surface's right edge needs.
    QRectF MarkerRow(const std::vector<MarkerChip>& chips, const QRectF& rect) const;
    void DrawRulerTicks(QPainter& painter, bool horizontal, const RulerScale& scale) const;

    const DesignSurface& surface_;
};

}  // namespace TarelBarcode::UI::Controls
