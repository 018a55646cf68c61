#pragma once

#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QTransform>
#include <QWidget>

#include <cstdint>
#include <optional>

class QPainter;
class QScrollArea;

namespace TarelBarcode::UI::Controls {

// What a print job puts on the media: one label of the job on its backing paper, or the strip of
// pages as they leave the printer. It draws through SurfaceDrawing and never changes the document
// or the job. Put it in a QScrollArea with widgetResizable set: it fits that area's viewport and
// grows past it when zoomed in.
class PrintPreview : public QWidget {
    Q_OBJECT

public:
    // The backing and liner, its outline, the shadow under blanks, and the caption ink.
    static inline const QColor BackingColor{0xE9, 0xE2, 0xD0};
    static inline const QColor LinerOutlineColor{0xCF, 0xC6, 0xAE};
    static inline const QColor ShadowColor{0x1E, 0x0F, 0x2D, 0x3D};
    static inline const QColor CaptionColor{0x5B, 0x6B, 0x85};
    static constexpr int32_t MaxStripPages = 50;

    explicit PrintPreview(QWidget* parent = nullptr);

    // The document is the caller's and must outlive the preview or be replaced first.
    const Core::LabelDocument* Document() const { return document_; }
    void SetDocument(const Core::LabelDocument* document);
    const std::optional<Core::PrintJob>& Job() const { return job_; }
    void SetJob(std::optional<Core::PrintJob> job);
    int Index() const { return index_; }
    void SetIndex(int index);
    bool IsStrip() const { return isStrip_; }
    void SetIsStrip(bool strip);
    double Zoom() const { return zoom_; }
    void SetZoom(double zoom);

    // The next zoom step: ×1.25 or ÷1.25, snapped to 1 near 1, three decimals (ties to even), 0.5 to 6.
    static double Step(double zoom, bool zoomIn);
    // Pages the strip draws: at most 50; 0 without a document or a job.
    int32_t StripCount() const;
    static bool IsContinuous(const Core::LabelDocument& document);
    // Pixels per micrometre at which the page and 2.5 mm of liner each side fill the width.
    static double StripScale(const Core::LabelDocument& document, double width);

    struct SingleFit {
        double Scale = 0;  // pixels per micrometre, zoom included
        double Width = 0;  // the backing in micrometres: the label and 2.5 mm each side
        double Height = 0;
    };
    SingleFit SingleScale(const Core::LabelDocument& document, QSizeF size) const;

    // Design coordinates to a printed cell: landscape turns a quarter clockwise, then the 180° flip.
    static QTransform DesignToCell(const Core::LabelSetup& setup);
    // One blank label with its shadow; curved corners are at least 1 mm.
    static void DrawBlank(QPainter& painter, const QRectF& rect, const Core::LabelSetup& setup, bool curved);

    // The size it fits into: the enclosing scroll area's viewport when known, else the given size
    // (520 × 400 when none is given).
    QSizeF Viewport(std::optional<QSizeF> available = std::nullopt) const;

    // The strip's caption beside each drawn page and the count below it.
    QStringList StripCaptions() const;
    QString StripFooter() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void ZoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Changed();
    void FindScrollArea();
    void PaintSingle(QPainter& painter);
    void PaintStrip(QPainter& painter);
    void DrawPage(QPainter& painter, int32_t page, double scale) const;
    QFont CaptionFont() const;

    const Core::LabelDocument* document_ = nullptr;
    std::optional<Core::PrintJob> job_;
    int index_ = 0;
    bool isStrip_ = false;
    double zoom_ = 1.0;
    QPointer<QScrollArea> scrollArea_;
};

}  // namespace TarelBarcode::UI::Controls
