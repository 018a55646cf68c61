#include "ui/controls/PrintPreview.h"

#include "core/languages/JobCompiler.h"
#include "core/languages/PrintLayout.h"
#include "core/languages/RecordCompiler.h"
#include "ui/controls/SurfaceDrawing.h"
#include "ui/localization/Texts.h"
#include "ui/viewmodels/common/ZoomSteps.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace TarelBarcode::UI::Controls {

using namespace Core;
using Localization::Texts;

namespace {

constexpr double kBacking = 2500;  // backing paper or liner beside the label, micrometres
constexpr double kPageGap = 3000;  // liner between two pages of gap or black-mark media
constexpr double kStripLeft = 72;  // room for the captions, pixels
constexpr double kStripTop = 18;
constexpr double kSingleMargin = 18;  // around the backing, each side

double PageGap(const LabelDocument& document)
{
    return PrintPreview::IsContinuous(document) ? 0 : kPageGap;
}

double StripHeight(const LabelDocument& document, int32_t pages)
{
    const double pageLength = PrintLayout::PageLength(document.Setup);
    return pages * pageLength + std::max(pages - 1, 0) * PageGap(document) + 2 * kBacking;
}

}  // namespace

PrintPreview::PrintPreview(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    FindScrollArea();
}

void PrintPreview::SetDocument(const LabelDocument* document)
{
    if (document_ == document) return;
    document_ = document;
    Changed();
}

void PrintPreview::SetJob(std::optional<PrintJob> job)
{
    job_ = std::move(job);
    Changed();
}

void PrintPreview::SetIndex(int index)
{
    if (index_ == index) return;
    index_ = index;
    update();
}

void PrintPreview::SetIsStrip(bool strip)
{
    if (isStrip_ == strip) return;
    isStrip_ = strip;
    Changed();
}

void PrintPreview::SetZoom(double zoom)
{
    if (zoom_ == zoom) return;
    zoom_ = zoom;
    Changed();
    emit ZoomChanged(zoom_);
}

double PrintPreview::Step(double zoom, bool zoomIn)
{
    return ViewModels::StepZoom(zoom, zoomIn);
}

int32_t PrintPreview::StripCount() const
{
    if (!document_ || !job_) return 0;
    return std::min(JobCompiler::Pages(*document_, *job_), MaxStripPages);
}

bool PrintPreview::IsContinuous(const LabelDocument& document)
{
    return document.PrintDefaults.Sensing == MediaSensing::Continuous;
}

double PrintPreview::StripScale(const LabelDocument& document, double width)
{
    const double pageWidth = PrintLayout::PageWidth(document.Setup);
    return std::clamp((width - 36 - 54) / (pageWidth + 2 * kBacking), 0.0005, 0.007);
}

PrintPreview::SingleFit PrintPreview::SingleScale(const LabelDocument& document, QSizeF size) const
{
    SingleFit fit;
    fit.Width = document.Setup.Width + 2 * kBacking;
    fit.Height = document.Setup.Height + 2 * kBacking;
    const double fitted =
        std::min((size.width() - 2 * kSingleMargin) / fit.Width, (size.height() - 2 * kSingleMargin) / fit.Height);
    fit.Scale = zoom_ * std::max(0.0, fitted);
    return fit;
}

QTransform PrintPreview::DesignToCell(const LabelSetup& setup)
{
    QTransform transform;
    if (setup.Orientation == LabelOrientation::Landscape)
        transform = QTransform(0, 1, -1, 0, setup.Height, 0);  // (x, y) -> (H - y, x)
    if (setup.Rotated180)
        transform *= QTransform(-1, 0, 0, -1, PrintLayout::PrintedWidth(setup), PrintLayout::PrintedLength(setup));
    return transform;
}

void PrintPreview::DrawBlank(QPainter& painter, const QRectF& rect, const LabelSetup& setup, bool curved)
{
    const double radius = curved ? std::max<double>(setup.CornerRadiusX, 1000) : 0;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(ShadowColor);
    painter.drawRoundedRect(rect.translated(0, 400), radius, radius);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

QSizeF PrintPreview::Viewport(std::optional<QSizeF> available) const
{
    if (scrollArea_) {
        const QSize size = scrollArea_->viewport()->size();
        if (size.width() > 1 && size.height() > 1) return size;
    }
    return available.value_or(QSizeF(520, 400));
}

QSize PrintPreview::sizeHint() const
{
    if (!document_) return QSize(0, 0);
    const QSizeF viewport = Viewport();
    if (isStrip_) {
        const double scale = StripScale(*document_, viewport.width()) * zoom_;
        const double pageWidth = PrintLayout::PageWidth(document_->Setup);
        const double width = std::max(viewport.width(), scale * (pageWidth + 2 * kBacking) + kStripLeft + 18);
        const double height = scale * StripHeight(*document_, StripCount()) + 36 + 26;
        return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
    }
    const SingleFit fit = SingleScale(*document_, viewport);
    const double width = std::max(viewport.width(), fit.Scale * fit.Width + 2 * kSingleMargin);
    const double height = std::max(viewport.height(), fit.Scale * fit.Height + 2 * kSingleMargin);
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

void PrintPreview::Changed()
{
    updateGeometry();
    // A scroll area lays its widget out again only when asked directly.
    if (scrollArea_) QCoreApplication::postEvent(scrollArea_, new QEvent(QEvent::LayoutRequest));
    update();
}

void PrintPreview::FindScrollArea()
{
    QScrollArea* found = nullptr;
    for (QWidget* p = parentWidget(); p && !found; p = p->parentWidget()) found = qobject_cast<QScrollArea*>(p);
    if (found == scrollArea_) return;
    if (scrollArea_) scrollArea_->viewport()->removeEventFilter(this);
    scrollArea_ = found;
    if (scrollArea_) scrollArea_->viewport()->installEventFilter(this);
    Changed();
}

bool PrintPreview::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) FindScrollArea();
    return QWidget::event(event);
}

bool PrintPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The event comes first: a scroll area being destroyed still sends events but is no longer one.
    if (event->type() == QEvent::Resize && scrollArea_ && watched == scrollArea_->viewport()) {
        updateGeometry();
        QCoreApplication::postEvent(scrollArea_, new QEvent(QEvent::LayoutRequest));
    }
    return QWidget::eventFilter(watched, event);
}

void PrintPreview::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if ((event->modifiers() & Qt::ControlModifier) && delta != 0) {
        SetZoom(Step(zoom_, delta > 0));
        event->accept();
        return;
    }
    event->ignore();  // the enclosing scroll area scrolls
}

void PrintPreview::paintEvent(QPaintEvent*)
{
    if (!document_ || !job_ || width() < 10 || height() < 10) return;
    QPainter painter(this);
    if (isStrip_)
        PaintStrip(painter);
    else
        PaintSingle(painter);
}

void PrintPreview::PaintSingle(QPainter& painter)
{
    const auto label = RecordCompiler::LabelAt(*document_, *job_, std::max(index_, 0));
    if (!label) return;
    const SingleFit fit = SingleScale(*document_, Viewport(QSizeF(size())));
    if (fit.Scale <= 0) return;
    const double s = fit.Scale;
    const double x0 = std::max(kSingleMargin, (width() - fit.Width * s) / 2);
    const double y0 = std::max(kSingleMargin, (height() - fit.Height * s) / 2);
    const LabelSetup& setup = document_->Setup;

    painter.translate(x0, y0);
    painter.scale(s, s);
    painter.fillRect(QRectF(0, 0, fit.Width, fit.Height), BackingColor);
    painter.translate(kBacking, kBacking);
    const QRectF face(0, 0, setup.Width, setup.Height);
    DrawBlank(painter, face, setup, !IsContinuous(*document_));
    painter.setClipRect(face);
    SurfaceDrawing::DrawPrintedLabel(painter, *document_, label->Job, label->LabelIndex, s);
}

void PrintPreview::PaintStrip(QPainter& painter)
{
    const LabelSetup& setup = document_->Setup;
    const double a = StripScale(*document_, Viewport(QSizeF(size())).width()) * zoom_;
    const double pageWidth = PrintLayout::PageWidth(setup);
    const double pageLength = PrintLayout::PageLength(setup);
    const double gap = PageGap(*document_);
    const int32_t pages = StripCount();
    const bool continuous = IsContinuous(*document_);
    const double linerWidth = pageWidth + 2 * kBacking;
    const double linerHeight = StripHeight(*document_, pages);

    painter.save();
    painter.translate(kStripLeft, kStripTop);
    painter.scale(a, a);
    if (!continuous) {
        QPen outline(LinerOutlineColor, 1 / a);
        outline.setJoinStyle(Qt::MiterJoin);
        painter.setPen(outline);
        painter.setBrush(BackingColor);
        painter.drawRect(QRectF(0, 0, linerWidth, linerHeight));
    }
    for (int32_t i = 0; i < pages; ++i) {
        const double top = i * (pageLength + gap) + kBacking;
        painter.save();
        painter.translate(kBacking, top);
        DrawPage(painter, i, a);
        painter.restore();
        if (document_->PrintDefaults.Sensing == MediaSensing::BlackMark)
            painter.fillRect(QRectF(0, top + pageLength - 1500, 1200, 3000), Qt::black);
    }
    // Cut lines go over both neighbours, so the next page's blank cannot hide them.
    if (continuous) {
        QPen dashed(CaptionColor, 1 / a);
        dashed.setCapStyle(Qt::FlatCap);
        dashed.setDashPattern({6, 4});
        painter.setPen(dashed);
        for (int32_t i = 0; i + 1 < pages; ++i) {
            const double bottom = i * pageLength + kBacking + pageLength;
            painter.drawLine(QPointF(kBacking, bottom), QPointF(pageWidth + kBacking, bottom));
        }
    }
    painter.restore();

    painter.setFont(CaptionFont());
    painter.setPen(CaptionColor);
    const QStringList captions = StripCaptions();
    for (int32_t i = 0; i < captions.size(); ++i) {
        const double top = i * (pageLength + gap) + kBacking;
        painter.drawText(QRectF(14, top * a + kStripTop, 46, 100), Qt::AlignRight | Qt::AlignTop, captions[i]);
    }
    painter.drawText(QRectF(kStripLeft, linerHeight * a + kStripTop + 6, std::max(0.0, width() - kStripLeft), 40),
                     Qt::AlignLeft | Qt::AlignTop, StripFooter());
}

QStringList PrintPreview::StripCaptions() const
{
    QStringList captions;
    if (!document_ || !job_) return captions;
    Texts& texts = Texts::Current();
    const bool single = PrintLayout::CellsPerPage(document_->Setup) == 1;
    const int32_t pages = StripCount();
    for (int32_t i = 0; i < pages; ++i) {
        QString caption = single ? QString::number(i + 1) : texts.Format(QStringLiteral("PreviewRowShort"), i + 1);
        const auto first = JobCompiler::CellLabel(*document_, *job_, i, 0, 0);
        if (first && first->RecordNumber > 0)
            caption += QLatin1Char('\n') + texts.Format(QStringLiteral("PreviewRecordShort"), first->RecordNumber);
        captions << caption;
    }
    return captions;
}

QString PrintPreview::StripFooter() const
{
    if (!document_ || !job_) return {};
    Texts& texts = Texts::Current();
    const int32_t pages = StripCount();
    const int32_t total = JobCompiler::Pages(*document_, *job_);
    const bool more = total > pages;
    if (PrintLayout::CellsPerPage(document_->Setup) == 1)
        return more ? texts.Format(QStringLiteral("PreviewStripMore"), pages, total)
                    : texts.Format(QStringLiteral("PreviewStripAll"), total);
    return more ? texts.Format(QStringLiteral("PreviewStripRowsMore"), pages, total)
                : texts.Format(QStringLiteral("PreviewStripRowsAll"), total);
}

void PrintPreview::DrawPage(QPainter& painter, int32_t page, double scale) const
{
    const LabelSetup& setup = document_->Setup;
    const double pageWidth = PrintLayout::PageWidth(setup);
    const double pageLength = PrintLayout::PageLength(setup);
    const double printedWidth = PrintLayout::PrintedWidth(setup);
    const double printedLength = PrintLayout::PrintedLength(setup);
    const int32_t columns = std::max(setup.Grid.Columns, 1);
    const int32_t rows = std::max(setup.Grid.Rows, 1);
    const Margins margins = PrintLayout::PageMargins(setup);
    const bool continuous = IsContinuous(*document_);
    const bool single = columns == 1 && rows == 1;

    if (continuous)
        DrawBlank(painter, QRectF(0, 0, pageWidth, pageLength), setup, false);
    else if (single)
        DrawBlank(painter, QRectF(0, 0, pageWidth, pageLength), setup, true);

    const QTransform toCell = DesignToCell(setup);
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < columns; ++j) {
            const double x = (printedWidth + setup.Grid.HorizontalGap) * j + margins.Left;
            const double y = (printedLength + setup.Grid.VerticalGap) * i + margins.Top;
            const QRectF cell(x, y, printedWidth, printedLength);
            if (!continuous && !single) DrawBlank(painter, cell, setup, true);
            const auto label = JobCompiler::CellLabel(*document_, *job_, page, j, i);
            if (!label) continue;
            painter.save();
            painter.setClipRect(cell, Qt::IntersectClip);
            painter.translate(x, y);
            painter.setTransform(toCell, true);
            SurfaceDrawing::DrawPrintedLabel(painter, *document_, label->Job, label->LabelIndex, scale);
            painter.restore();
        }
    }
}

QFont PrintPreview::CaptionFont() const
{
    QFont font;
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("Segoe UI"), QStringLiteral("sans-serif")});
    font.setWeight(QFont::DemiBold);
    font.setStyle(QFont::StyleNormal);
    font.setStretch(QFont::Unstretched);
    font.setPixelSize(11);
    return font;
}

}  // namespace TarelBarcode::UI::Controls
