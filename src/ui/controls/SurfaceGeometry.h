#pragma once

#include "core/model/LabelDocument.h"
#include "core/model/LabelLayout.h"
#include "core/model/LabelObjects.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace TarelBarcode::UI::Controls {

// Pixels per millimetre at zoom 1 on a 96-dpi screen.
constexpr double PixelsPerMillimetre = 3.7795275590551185;
// Width of the ruler band along the top and the left edge, pixels.
constexpr double RulerBand = 22.0;
constexpr double MinZoom = 0.25;
constexpr double MaxZoom = 8.0;
// Sizes changed on the surface never go below this, micrometres.
constexpr int32_t MinimumLength = 500;

// Nearest integer with ties to even.
double RoundEven(double value);
// A double as a model length: towards zero, saturated, NaN gives 0.
int32_t ToLength(double value);
// RoundEven, then ToLength.
int32_t RoundLength(double value);

double ClampZoom(double zoom);
// ((v mod 4) + 4) mod 4.
int32_t NormalizeViewRotation(int32_t rotation);

// The view state the transforms of the surface are made of: model micrometres → the label turned
// by ViewRotation quarter turns (view) → control pixels (screen).
struct SurfaceView {
    double Zoom = 1.5;
    QPointF PanOffset{60, 40};
    int32_t ViewRotation = 0;
    double LabelWidth = 0;
    double LabelHeight = 0;
    std::optional<double> PrintScale;  // set only while a printed label is drawn

    static SurfaceView Of(const Core::LabelDocument* document, double zoom, QPointF pan, int32_t rotation);

    // Pixels per micrometre.
    double Scale() const;
    QSizeF ViewSize() const;
    QTransform RotationMatrix() const;
    QTransform ViewMatrix() const;
    QTransform WorldMatrix() const;
    QPointF ToScreen(double x, double y) const;
    QPointF ToModel(QPointF screen) const;
    QPointF ViewToScreen(double u, double v) const;
    QPointF ScreenToView(QPointF screen) const;
    QPointF ScreenToModelDelta(QPointF delta) const;
    // The axis-aligned screen box of a model rectangle.
    QRectF ScreenBox(const QRectF& model) const;
};

// Zoom and pan that centre a view rectangle in the area beyond the rulers.
struct Fit {
    double Zoom = 1.0;
    QPointF PanOffset;
};
Fit FitRect(QSizeF control, const QRectF& viewRect, double margin);

TAREL_ENUM(HandleKind, None, Rotate, LineEnd, Resize)

// What a press on a single selection grabbed.
struct HandleHit {
    HandleKind Kind = HandleKind::None;
    int32_t Index = 0;  // line end 0 start / 1 end; resize handle in the object's own orientation
};

// Spacing of the ruler ticks for a zoom and a display unit.
struct RulerScale {
    QString Unit;
    double MinorStep = 1000;
    double LabelStep = 10000;
    double UnitLength = 1000;
    int32_t MidEvery = 5;
    bool operator==(const RulerScale&) const = default;
};

// Geometry of objects on the label and of the overlays drawn over them. No widgets: tests call it directly.
class SurfaceGeometry {
public:
    static Core::AnchorFractions AnchorFactors(Core::AnchorPoint anchor);
    static QPointF UnrotatedTopLeft(const Core::LabelObject& object);
    static QRectF ObjectBounds(const Core::LabelObject& object);
    static std::pair<QPointF, QPointF> LineEnds(const Core::LineObject& line);

    static bool Hits(const Core::LabelObject& object, QPointF point, double tolerance);
    // The front-most visible top-level object under a model point; a group stands for its children.
    static Core::LabelObject* HitTest(const Core::LabelDocument* document, QPointF point, double tolerance);
    // Mouse 4 pixels, touch 12, in micrometres at that scale.
    static double HitTolerance(double scale, bool touch);

    // The non-group objects depth first, a group's children in place of the group.
    static std::vector<Core::LabelObject*> Flatten(const Core::ObjectList& objects);

    static bool IsResizable(const Core::LabelObject& object);
    static bool CanRotateWithHandle(const std::vector<Core::LabelObject*>& selection);

    static double HandleSize(bool touch) { return touch ? 22.0 : 7.0; }
    static double RotateDistance(bool touch) { return touch ? 52.0 : 34.0; }
    static double RotateKnobRadius(bool touch) { return touch ? 11.0 : 5.0; }
    static double LineKnobRadius(bool touch) { return HandleSize(touch) / 2.0 + 1.0; }

    // The object's screen box grown by 2 pixels.
    static QRectF ScreenRect(const Core::LabelObject& object, const SurfaceView& view);
    // Top-left, top, top-right, right, bottom-right, bottom, bottom-left, left.
    static std::array<QRectF, 8> HandleRects(const QRectF& rect, bool touch);
    static QPointF RotateHandle(const QRectF& rect, bool touch);
    // The handle tests of a press on a single selection: rotate handle, line ends, resize handles.
    static HandleHit FindHandle(const std::vector<Core::LabelObject*>& selection, const SurfaceView& view,
                                QPointF press, bool touch);

    static RulerScale RulerScaleFor(double zoom, Core::LengthUnit unit);
};

}  // namespace TarelBarcode::UI::Controls
