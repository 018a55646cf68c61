#pragma once

#include "core/editing/Snapping.h"
#include "core/model/LabelDocument.h"
#include "core/model/LabelObjects.h"

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <optional>
#include <vector>

namespace TarelBarcode::UI::Controls {

// What snapping needs to know of the surface.
struct SnapContext {
    const Core::LabelDocument* Document = nullptr;
    double Scale = 1.0;  // pixels per micrometre
    Core::SnapMode Mode = Core::SnapMode::Objects;

    int32_t Dpi() const { return Document && Document->Printer.Dpi > 0 ? Document->Printer.Dpi : 203; }
    int32_t GridX() const;
    int32_t GridY() const;
    int32_t GridOffsetX() const { return Document ? Document->Style.GridOffsetX : 0; }
    int32_t GridOffsetY() const { return Document ? Document->Style.GridOffsetY : 0; }
    // Six screen pixels, in micrometres.
    double Tolerance() const { return 6.0 / Scale; }
};

// The alignment lines a snap found, drawn while the drag runs.
struct Guides {
    std::optional<double> X;
    std::optional<double> Y;
};

// What a resize keeps from its press.
struct ResizeStart {
    QRectF Box;  // the object's bounds at the press
    int32_t Handle = 0;  // 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right, 5 bottom, 6 bottom-left, 7 left
    int32_t ModuleSize = 0;
    int32_t BarHeight = 0;
    int32_t RowHeight = 0;
};

// The edits a drag or a key makes on objects, with their snapping. No widgets.
class SurfaceEditing {
public:
    using Objects = std::vector<const Core::LabelObject*>;

    // Lines of every visible top-level object that is not dragged, then the label, then the margin box.
    static Core::SnapLines AlignmentLines(const Core::LabelDocument& document, const Objects& dragged);
    static QPointF SnapMove(const SnapContext& context, const QRectF& moveBox, const Objects& moved, QPointF delta,
                            bool free, Guides& guides);
    // Does not clear the guides; callers do.
    static double SnapValue(const SnapContext& context, double value, bool horizontal, bool free,
                            const Objects& leaveOut, Guides& guides);

    static ResizeStart BeginResize(const Core::LabelObject& object, int32_t handle);
    static void Resize(const SnapContext& context, Core::LabelObject& object, const ResizeStart& start, QPointF delta,
                       bool free, Guides& guides);
    static void ResizeBarcode(const SnapContext& context, Core::BarcodeObject& barcode, const ResizeStart& start,
                              double left, double top, double right, double bottom);
    // A module of a whole number of printer dots (1 to 30) near `factor` times the one at the press.
    static int32_t Module(int32_t startModule, int32_t dpi, double factor);

    // The angle (0..359) that turns the object towards the point; Alt frees it, Shift steps by 15.
    static int32_t RotationTowards(const Core::LabelObject& object, QPointF point, bool free, bool step);
    // Drags one end of a line; the other end, `fixed`, stays.
    static void MoveLineEnd(const SnapContext& context, Core::LineObject& line, int32_t endIndex, QPointF fixed,
                            QPointF point, bool free, bool step, Guides& guides);
    // Arrow keys: moves, or with `resize` grows the objects by (h, v) micrometres; locked ones stay.
    static void Nudge(const std::vector<Core::LabelObject*>& objects, int32_t h, int32_t v, bool resize);
};

}  // namespace TarelBarcode::UI::Controls
