#include "ui/views/print/PrintPreviewView.h"

#include "ui/controls/PrintPreview.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/print/PrintPreviewViewModel.h"
#include "ui/views/common/EditorLayout.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace TarelBarcode::UI::Views {

using ViewModels::IPrintResults;
using ViewModels::PrintPreviewViewModel;

namespace {

QPushButton* Button(const QString& text, ViewModels::Command* command, const QString& classes)
{
    auto* button = new QPushButton(text);
    button->setAutoDefault(false);
    Styles::SetStyleClasses(button, classes);
    Bind::Command(static_cast<QAbstractButton*>(button), command);
    return button;
}

// A bordered viewer around a preview that fits its space and grows when zoomed in.
QFrame* Viewer(Controls::PrintPreview* preview)
{
    auto* frame = new QFrame;
    Styles::SetStyleClasses(frame, QStringLiteral("viewer"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    auto* scroll = new QScrollArea;
    // A frame around stops, none itself: Tab goes to what it holds.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAlignment(Qt::AlignCenter);
    scroll->setWidget(preview);
    layout->addWidget(scroll);
    return frame;
}

// A preview under its object name, drawing the view model's document.
Controls::PrintPreview* Preview(const char* name, bool isStrip)
{
    auto* preview = new Controls::PrintPreview;
    preview->setObjectName(QString::fromLatin1(name));
    preview->SetIsStrip(isStrip);
    return preview;
}

// One label with its caption and navigation.
QWidget* LabelTab(PrintPreviewViewModel& preview, Controls::PrintPreview* single)
{
    auto* labelTab = new QWidget;
    QVBoxLayout* labelColumn = Form::Column(labelTab, 0, {0, 6, 0, 0});
    labelColumn->addWidget(Viewer(single), 1);
    auto* nav = new QFrame;
    Styles::SetStyleClasses(nav, QStringLiteral("navBar"));
    auto* navRow = new QHBoxLayout(nav);
    navRow->setContentsMargins(8, 5, 8, 5);
    QPushButton* previous = Button(QStringLiteral("◀"), preview.PreviewPreviousCommand(), QStringLiteral("nav"));
    previous->setObjectName(QStringLiteral("PreviewPrevious"));
    Bind::Tip(previous, QStringLiteral("PreviewPrevious"));
    QLabel* caption = Bind::Label(Form::Text(), TAREL_GET(preview, PreviewCaption));
    caption->setObjectName(QStringLiteral("PreviewCaption"));
    caption->setAlignment(Qt::AlignCenter);
    // A long caption in a narrow pane takes a second line instead of losing both its ends.
    caption->setWordWrap(true);
    QPushButton* next = Button(QStringLiteral("▶"), preview.PreviewNextCommand(), QStringLiteral("nav"));
    next->setObjectName(QStringLiteral("PreviewNext"));
    Bind::Tip(next, QStringLiteral("PreviewNext"));
    navRow->addWidget(previous);
    navRow->addWidget(caption, 1);
    navRow->addWidget(next);
    labelColumn->addWidget(nav);
    return labelTab;
}

// The strip of pages as they leave the printer.
QWidget* StripTab(Controls::PrintPreview* strip)
{
    auto* stripTab = new QWidget;
    auto* stripColumn = new QVBoxLayout(stripTab);
    stripColumn->setContentsMargins(0, 6, 0, 0);
    stripColumn->addWidget(Viewer(strip));
    return stripTab;
}

// The printer code as it will be sent.
QWidget* CodeTab(const IPrintResults& page)
{
    auto* codeTab = new QWidget;
    auto* codeColumn = new QVBoxLayout(codeTab);
    codeColumn->setContentsMargins(0, 6, 0, 0);
    auto* codeFrame = new QFrame;
    Styles::SetStyleClasses(codeFrame, QStringLiteral("code"));
    auto* codeLayout = new QVBoxLayout(codeFrame);
    codeLayout->setContentsMargins(6, 6, 6, 6);
    auto* code = new QPlainTextEdit;
    code->setObjectName(QStringLiteral("Code"));
    code->setReadOnly(true);
    code->setLineWrapMode(QPlainTextEdit::NoWrap);
    code->setFrameShape(QFrame::NoFrame);
    QFont mono = MonoFont();
    mono.setPixelSize(12);
    code->setFont(mono);
    Bind::Follow(
        code, page,
        [code, &page] {
            if (code->toPlainText() != page.Code()) code->setPlainText(page.Code());
        },
        &IPrintResults::CodeChanged);
    codeLayout->addWidget(code);
    codeColumn->addWidget(codeFrame);
    return codeTab;
}

// The zoom group over the right end of the tab strip.
QWidget* ZoomGroup(PrintPreviewViewModel& preview)
{
    auto* zoom = new QWidget;
    zoom->setObjectName(QStringLiteral("ZoomGroup"));
    QHBoxLayout* zoomRow = Form::Across(zoom, 4, {0, 2, 4, 0});
    QPushButton* out = Button(QStringLiteral("−"), preview.ZoomOutCommand(), QStringLiteral("zoomStep"));
    out->setObjectName(QStringLiteral("ZoomOut"));
    Bind::Tip(out, QStringLiteral("PreviewZoomOut"));
    QPushButton* fit = Button(QString(), preview.ZoomFitCommand(), QStringLiteral("zoomFit"));
    fit->setObjectName(QStringLiteral("ZoomFit"));
    Bind::Tip(fit, QStringLiteral("PreviewZoomFitTip"));
    Bind::Follow(
        fit, preview, [fit, &preview] { fit->setText(preview.ZoomText()); }, &PrintPreviewViewModel::ZoomTextChanged,
        &PrintPreviewViewModel::PreviewZoomChanged);
    // The zoom text is in the language of the moment.
    Bind::Key(fit, QStringLiteral("PreviewZoomFit"),
              [fit, &preview](const QString&) { fit->setText(preview.ZoomText()); });
    QPushButton* in = Button(QStringLiteral("+"), preview.ZoomInCommand(), QStringLiteral("zoomStep"));
    in->setObjectName(QStringLiteral("ZoomIn"));
    Bind::Tip(in, QStringLiteral("PreviewZoomIn"));
    zoomRow->addWidget(out);
    zoomRow->addWidget(fit);
    zoomRow->addWidget(in);
    Bind::Follow(
        zoom, preview, [zoom, &preview] { Bind::SetShown(zoom, preview.ShowsZoom()); },
        &PrintPreviewViewModel::ShowsZoomChanged, &PrintPreviewViewModel::PreviewTabChanged);
    return zoom;
}

// The previews draw the view model's document and jobs, and hand a zoom of the wheel back.
void FollowPreviews(PrintPreviewViewModel& preview, Controls::PrintPreview* single, Controls::PrintPreview* strip)
{
    Bind::Follow(
        single, preview,
        [single, strip, &preview] {
            single->SetDocument(preview.PreviewDocument());
            strip->SetDocument(preview.PreviewDocument());
            single->update();
            strip->update();
        },
        &PrintPreviewViewModel::PreviewDocumentChanged);
    Bind::Follow(single, TAREL_GET(preview, PreviewJob), [single, &preview] { single->SetJob(preview.PreviewJob()); });
    Bind::Follow(strip, TAREL_GET(preview, StripJob), [strip, &preview] { strip->SetJob(preview.StripJob()); });
    Bind::Follow(single, TAREL_GET(preview, PreviewIndex),
                 [single, &preview] { single->SetIndex(preview.PreviewIndex()); });
    Bind::Follow(single, TAREL_GET(preview, PreviewZoom), [single, strip, &preview] {
        const QSignalBlocker blockSingle(single);
        const QSignalBlocker blockStrip(strip);
        single->SetZoom(preview.PreviewZoom());
        strip->SetZoom(preview.PreviewZoom());
    });
    for (Controls::PrintPreview* shown : {single, strip})
        QObject::connect(shown, &Controls::PrintPreview::ZoomChanged, shown,
                         [&preview](double z) { preview.SetPreviewZoom(z); });
}

}  // namespace

PrintPreviewView::PrintPreviewView(PrintPreviewViewModel& preview, const IPrintResults& page, QWidget* parent)
    : QTabWidget(parent)
{
    QTabWidget* tabs = this;
    tabs->setObjectName(QStringLiteral("PreviewTabs"));
    Styles::SetStyleClasses(tabs, QStringLiteral("page"));
    tabs->setDocumentMode(true);
    tabs->setMinimumHeight(160);
    tabs->setContentsMargins(0, 6, 0, 0);

    Controls::PrintPreview* single = Preview("LabelPreview", false);
    Controls::PrintPreview* strip = Preview("StripPreview", true);
    tabs->addTab(LabelTab(preview, single), QString());
    tabs->addTab(StripTab(strip), QString());
    tabs->addTab(CodeTab(page), QString());
    const char* keys[] = {"PreviewLabelTab", "PreviewStripTab", "PrintCode"};
    for (int i = 0; i < 3; ++i)
        Bind::Key(tabs, QString::fromLatin1(keys[i]), [tabs, i](const QString& t) { tabs->setTabText(i, t); });
    Bind::Follow(
        tabs, preview,
        [tabs, &preview] {
            const QSignalBlocker block(tabs);
            tabs->setCurrentIndex(preview.PreviewTab());
        },
        &PrintPreviewViewModel::PreviewTabChanged);
    connect(tabs, &QTabWidget::currentChanged, tabs, [&preview](int index) { preview.SetPreviewTab(index); });
    tabs->setCornerWidget(ZoomGroup(preview), Qt::TopRightCorner);
    FollowPreviews(preview, single, strip);
}

}  // namespace TarelBarcode::UI::Views
