#pragma once

#include "core/model/LabelDocument.h"
#include "core/model/LabelObjects.h"
#include "core/model/PrintJob.h"
#include "core/model/ValueSource.h"
#include "ui/controls/SurfacePalette.h"

#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <utility>

namespace TarelBarcode::UI::Controls {

// What one drawing pass needs besides the document: its scale and, for a printed label, the job.
struct DrawContext {
    double Scale = 1.0;  // pixels per micrometre
    bool ShowGrid = true;
    SurfacePalette Palette;
    const Core::PrintJob* Job = nullptr;  // set for a printed-label pass
    int32_t LabelIndex = 0;

    bool Printing() const { return Job != nullptr; }
    double Pixel() const { return 1.0 / Scale; }
};

// A width and height in micrometres.
using Measured = std::pair<int32_t, int32_t>;

// Paints the label and its objects in model micrometres under the caller's transform, and
// measures text and barcodes the same way they are drawn. Qt Gui only; UI thread only (the
// image caches are shared and unsynchronised).
class SurfaceDrawing {
public:
    static void DrawLabel(QPainter& painter, const Core::LabelDocument& document, const DrawContext& context);
    static void DrawGrid(QPainter& painter, const Core::LabelSetup& setup, const Core::DesignStyle& style,
                         double scale);
    static void DrawObject(QPainter& painter, const Core::LabelDocument& document, const Core::LabelObject& object,
                           const DrawContext& context);
    static void DrawText(QPainter& painter, const Core::LabelDocument& document, const Core::TextObject& text,
                         const QRectF& box, const DrawContext& context);
    static void DrawShape(QPainter& painter, const Core::ShapeObject& shape, const QRectF& box, double radius,
                          bool ellipse);
    static void DrawLine(QPainter& painter, const Core::LineObject& line);
    static void DrawImage(QPainter& painter, const Core::LabelDocument& document, const Core::ImageObject& image,
                          const QRectF& box, const DrawContext& context);
    static void DrawPrintedImage(QPainter& painter, const Core::LabelDocument& document, const Core::ImageObject& image,
                                 const QRectF& box);
    static void DrawBarcode(QPainter& painter, const Core::LabelDocument& document, const Core::BarcodeObject& barcode,
                            const QRectF& box, const DrawContext& context);

    // Only the objects that print, with values resolved for the job and label; no label face.
    static void DrawPrintedLabel(QPainter& painter, const Core::LabelDocument& document, const Core::PrintJob& job,
                                 int32_t index, double scale);

    // The value as drawn: resolved for the pass's job (a default job, label 0, while designing);
    // a missing variable shows its name in guillemets.
    static QString Preview(const Core::ValueSource& source, const Core::LabelDocument& document,
                           const DrawContext* context = nullptr);

    // The condensed bold face that stands for every printer-resident font.
    static QFont PrinterTypeface();
    static QFont InterfaceTypeface();
    static QFont TypefaceOf(const Core::TextObject& text);
    // The em size in micrometres, snapped to whole printer dots, at least one dot.
    static int32_t TextHeight(const Core::TextObject& text, const Core::LabelDocument& document);
    // The renderer's measure of the previewed value (Rendering::TextMeasure), whatever the screen.
    static Measured MeasureText(const Core::TextObject& text, const Core::LabelDocument& document);
    static Measured MeasureBarcode(const Core::BarcodeObject& barcode, const Core::LabelDocument& document);

    // Screen text of chips, badges and rulers in the interface face; size in pixels, drawn by its top-left corner.
    static double InterfaceTextWidth(const QString& text, double size);
    static double InterfaceTextHeight(double size);
    static void DrawInterfaceText(QPainter& painter, const QString& text, QPointF topLeft, double size);

    static void ClearImageCaches();
};

}  // namespace TarelBarcode::UI::Controls
