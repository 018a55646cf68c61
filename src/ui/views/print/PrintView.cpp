#include "ui/views/print/PrintView.h"

#include "app/localization/Texts.h"
#include "ui/assets/Icons.h"
#include "ui/controls/PrintPreview.h"
#include "ui/converters/Converters.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/print/PrintViewModel.h"
#include "ui/views/common/EditorLayout.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"
#include "ui/views/print/PrintViewParts.h"
#include "ui/views/printers/PrintProgressView.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;
using ViewModels::PrintPreviewViewModel;
using ViewModels::PrintRecordsViewModel;
using ViewModels::PrintViewModel;
using namespace PrintParts;

namespace {

// The page's own styles; "@Name" colours follow the skin.
constexpr char kSheet[] = R"qss(
QWidget#PrintView, QWidget#PrintPage, QWidget#SettingsBody, QScrollArea#SettingsPane { background: @TarelPanelBrush; }
QWidget#PrintView QLabel { background: transparent; }
QLabel[class~="head"] { font-weight: 600; font-size: 12.5px; }
QLabel[class~="muted"] { color: @TarelMutedBrush; font-size: 11.5px; }
QLabel[class~="caption"], QCheckBox[class~="caption"], QRadioButton[class~="caption"] { font-size: 12.5px; }
QLabel[class~="strong"] { font-weight: 600; }
QLabel[class~="title"] { font-size: 13px; font-weight: 600; }
QLabel[class~="status"] { font-size: 11.5px; }
QLabel#Status { font-size: 12.5px; }
QLabel[class~="error"] { color: @TarelErrorInk; }
QLabel[class~="promptLabel"] { font-size: 12.5px; padding: 4px 8px 4px 8px; }
QLabel[class~="promptError"] { color: @TarelErrorInk; font-size: 11.5px; margin: 0px 8px 4px 8px; }
QLabel[class~="columnTitle"] { font-size: 12px; font-weight: 600; padding: 5px 8px 5px 8px; }
QFrame[class~="table"] { border: 1px solid @TarelLineBrush; background: @TarelSurfaceBrush; }
QFrame[class~="table"] QScrollArea, QFrame[class~="table"] QWidget#PromptList { background: @TarelSurfaceBrush; border: none; }
QFrame[class~="tableHeader"] { background: @TarelPanelBrush; border: none; border-bottom: 1px solid @TarelLineBrush; }
QListView[class~="records"] { background: transparent; border: none; }
QFrame[class~="storage"] { background: @TarelSelectedBrush; border-radius: 6px; }
QPushButton[class~="big"] {
    background: @TarelNightBrush; color: #FFFFFF; padding: 10px 22px 10px 22px; border: none; border-radius: 4px;
    font-size: 20px; font-weight: 600;
}
QPushButton[class~="big"]:hover { background: #1B3263; color: #FFFFFF; }
QPushButton[class~="big"]:disabled { background: #8A94A6; color: #FFFFFF; }
QPushButton[class~="small"] { font-size: 11.5px; padding: 3px 6px 3px 6px; }
QPushButton[class~="reload"] { padding: 4px 6px 4px 6px; }
QPushButton[class~="nav"] { padding: 3px 12px 3px 12px; }
QPushButton[class~="zoomStep"] { padding: 1px 10px 1px 10px; font-size: 15px; }
QPushButton[class~="zoomFit"] { padding: 3px 6px 3px 6px; font-size: 12px; min-width: 64px; }
QTabWidget[class~="page"] QTabBar::tab { font-size: 13px; min-height: 32px; padding: 4px 12px 4px 12px; }
QTabWidget[class~="page"]::pane { top: 0px; }
QFrame[class~="viewer"] { background: #D9DEE6; border: 1px solid @TarelLineBrush; }
QFrame[class~="viewer"] QScrollArea, QFrame[class~="viewer"] QScrollArea > QWidget > QWidget { background: transparent; border: none; }
QFrame[class~="navBar"] {
    background: @TarelSurfaceBrush; border: 1px solid @TarelLineBrush; border-top: none;
}
QLabel#PreviewCaption { font-size: 12.5px; }
QFrame[class~="code"] { background: @TarelCodeBrush; border-radius: 4px; }
QPlainTextEdit#Code { background: transparent; border: none; color: @TarelCodeInkBrush; font-size: 12px; }
QScrollArea#WarningScroll, QWidget#WarningList { background: transparent; border: none; }
QLabel#WarningSummary { font-size: 11.5px; font-weight: 600; color: @TarelMutedBrush; }
QPushButton[class~="warningItem"] {
    border: none; border-radius: 4px; text-align: left; padding: 0px; background: @TarelSurfaceBrush;
}
QPushButton[class~="warningItem"][class~="severityWarning"] { background: @TarelGoldBrush/20; }
QPushButton[class~="warningItem"][class~="severityError"] { background: rgba(214, 69, 69, 36); }
QLabel[class~="warningText"] { color: @TarelInkBrush; font-size: 11.5px; padding: 4px 8px 4px 8px; }
QSplitter#LeftPane::handle, QSplitter#RightSplit::handle { background: transparent; }
)qss";

// A warning row: a button as tall as its wrapped text.
class WarningItem : public QPushButton {
public:
    using QPushButton::QPushButton;
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QPushButton::sizeHint(); }
    QSize minimumSizeHint() const override
    {
        return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint();
    }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override
    {
        return layout() ? layout()->totalHeightForWidth(width) : QPushButton::heightForWidth(width);
    }
};

// The drawing of the key in white, for the dark Print button.
QIcon WhiteIcon(IconKey key, int side)
{
    QPixmap pixmap(side * 2, side * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer renderer(Assets::IconSvg(key, Qt::white));
    renderer.setViewBox(Assets::IconExtent(key));
    renderer.render(&painter, QRectF(0, 0, side, side));
    painter.end();
    return QIcon(pixmap);
}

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
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAlignment(Qt::AlignCenter);
    scroll->setWidget(preview);
    layout->addWidget(scroll);
    return frame;
}

}  // namespace

PrintView::PrintView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PrintView"));
    setAttribute(Qt::WA_StyledBackground, true);
    setFocusPolicy(Qt::ClickFocus);
    Bind::LocalStyle(this, QString::fromLatin1(kSheet));
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    root_->setSpacing(0);
}

PrintView::~PrintView()
{
    QObject::disconnect(destroyedHook_);
}

void PrintView::SetContext(PrintViewModel* model)
{
    if (model == model_ && (model == nullptr || page_)) return;
    Release();
    model_ = model;
    if (!model) return;
    destroyedHook_ = connect(model, &QObject::destroyed, this, [this] { Release(); });
    BuildPage(*model);
    ApplyPaneHeights();
    FollowProgress();
    // The columns' total width changes with every load; the range follows it.
    Bind::Follow(
        page_, model->Records(), [this] { UpdateHorizontalScroll(); }, &PrintRecordsViewModel::RecordsWidthChanged);
    if (isVisible()) FocusStart();
}

PrintViewModel* PrintView::Context() const
{
    return model_;
}

QAction* PrintView::PrintAction() const
{
    return model_ ? model_->Send().PrintCommand()->Action() : nullptr;
}

void PrintView::Release()
{
    // Every binding lives in the page: deleting it lets go of the view model at once.
    QObject::disconnect(destroyedHook_);
    delete progress_;
    progress_ = nullptr;
    delete page_;
    page_ = nullptr;
    grid_ = nullptr;
    leftPane_ = rightSplit_ = nullptr;
    recordList_ = nullptr;
    recordsHScroll_ = nullptr;
    warningRows_ = nullptr;
    model_ = nullptr;
}

QWidget* PrintView::Part(const QString& name) const
{
    if (!page_) return nullptr;
    if (page_->objectName() == name) return page_;
    return page_->findChild<QWidget*>(name);
}

void PrintView::BuildPage(PrintViewModel& vm)
{
    page_ = new QWidget;
    page_->setObjectName(QStringLiteral("PrintPage"));
    page_->setAttribute(Qt::WA_StyledBackground, true);
    auto* grid = new QGridLayout(page_);
    grid_ = grid;
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    grid->setColumnMinimumWidth(1, 18);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);

    QWidget* top = BuildTopBar(vm);
    grid->addWidget(top, 0, 0, 1, 3);

    leftPane_ = new QSplitter(Qt::Vertical);
    leftPane_->setObjectName(QStringLiteral("LeftPane"));
    leftPane_->setChildrenCollapsible(false);
    leftPane_->setHandleWidth(6);
    leftPane_->addWidget(BuildSettings(vm));
    leftPane_->addWidget(BuildPrompts(vm));
    leftPane_->setStretchFactor(0, 3);
    leftPane_->setStretchFactor(1, 2);
    leftPane_->handle(1)->setObjectName(QStringLiteral("PromptsSplitter"));
    grid->addWidget(leftPane_, 1, 0);

    auto* rightPane = new QWidget;
    rightPane->setObjectName(QStringLiteral("RightPane"));
    auto* right = new QVBoxLayout(rightPane);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(8);
    rightSplit_ = new QSplitter(Qt::Vertical);
    rightSplit_->setObjectName(QStringLiteral("RightSplit"));
    rightSplit_->setChildrenCollapsible(false);
    rightSplit_->setHandleWidth(8);
    rightSplit_->addWidget(BuildRecords(vm));
    rightSplit_->addWidget(BuildPreview(vm));
    rightSplit_->setStretchFactor(0, 3);
    rightSplit_->setStretchFactor(1, 2);
    rightSplit_->handle(1)->setObjectName(QStringLiteral("RecordsSplitter"));
    right->addWidget(rightSplit_, 1);
    right->addWidget(BuildWarnings(vm));
    grid->addWidget(rightPane, 1, 2);

    FitColumns();
    root_->addWidget(page_);
    // Ctrl+P reaches the page from whichever of its controls has the focus.
    for (QWidget* child : page_->findChildren<QWidget*>()) child->installEventFilter(this);
}

QWidget* PrintView::BuildTopBar(PrintViewModel& vm)
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("TopBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 14);
    row->setSpacing(16);

    auto* print = new QPushButton;
    print->setObjectName(QStringLiteral("PrintButton"));
    Styles::SetStyleClasses(print, QStringLiteral("big"));
    print->setAutoDefault(false);
    print->setIcon(WhiteIcon(IconKey::IconPrint, 26));
    print->setIconSize(QSize(26, 26));
    print->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    print->setToolTip(vm.Send().PrintCommand()->ShortcutText());
    Bind::Key(print, QStringLiteral("CmdPrint"),
              [print](const QString& t) { print->setText(QStringLiteral(" ") + t); });
    Bind::Command(static_cast<QAbstractButton*>(print), vm.Send().PrintCommand());
    row->addWidget(print, 0, Qt::AlignLeft | Qt::AlignVCenter);

    auto* busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("BusyBar"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(70, 8);
    Bind::Visible(busy, TAREL_GET(vm.Send(), IsBusy));
    row->addWidget(busy, 0, Qt::AlignVCenter);

    QLabel* status = Bind::Label(Form::Text(), TAREL_GET(vm.Send(), Status));
    status->setObjectName(QStringLiteral("Status"));
    status->setWordWrap(true);
    status->setMaximumWidth(700);
    Form::FollowError(status, TAREL_GET(vm.Send(), StatusIsError));
    row->addWidget(status, 1, Qt::AlignVCenter);
    return bar;
}

QWidget* PrintView::BuildPreview(PrintViewModel& vm)
{
    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("PreviewTabs"));
    Styles::SetStyleClasses(tabs, QStringLiteral("page"));
    tabs->setDocumentMode(true);
    tabs->setMinimumHeight(160);
    tabs->setContentsMargins(0, 6, 0, 0);

    // One label with its caption and navigation.
    auto* labelTab = new QWidget;
    auto* labelColumn = new QVBoxLayout(labelTab);
    labelColumn->setContentsMargins(0, 6, 0, 0);
    labelColumn->setSpacing(0);
    auto* single = new Controls::PrintPreview;
    single->setObjectName(QStringLiteral("LabelPreview"));
    labelColumn->addWidget(Viewer(single), 1);
    auto* nav = new QFrame;
    Styles::SetStyleClasses(nav, QStringLiteral("navBar"));
    auto* navRow = new QHBoxLayout(nav);
    navRow->setContentsMargins(8, 5, 8, 5);
    QPushButton* previous = Button(QStringLiteral("◀"), vm.Preview().PreviewPreviousCommand(), QStringLiteral("nav"));
    previous->setObjectName(QStringLiteral("PreviewPrevious"));
    Bind::Tip(previous, QStringLiteral("PreviewPrevious"));
    QLabel* caption = Bind::Label(Form::Text(), TAREL_GET(vm.Preview(), PreviewCaption));
    caption->setObjectName(QStringLiteral("PreviewCaption"));
    caption->setAlignment(Qt::AlignCenter);
    QPushButton* next = Button(QStringLiteral("▶"), vm.Preview().PreviewNextCommand(), QStringLiteral("nav"));
    next->setObjectName(QStringLiteral("PreviewNext"));
    Bind::Tip(next, QStringLiteral("PreviewNext"));
    navRow->addWidget(previous);
    navRow->addWidget(caption, 1);
    navRow->addWidget(next);
    labelColumn->addWidget(nav);

    // The strip of pages as they leave the printer.
    auto* stripTab = new QWidget;
    auto* stripColumn = new QVBoxLayout(stripTab);
    stripColumn->setContentsMargins(0, 6, 0, 0);
    auto* strip = new Controls::PrintPreview;
    strip->setObjectName(QStringLiteral("StripPreview"));
    strip->SetIsStrip(true);
    stripColumn->addWidget(Viewer(strip));

    // The printer code as it will be sent.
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
        code, vm,
        [code, &vm] {
            if (code->toPlainText() != vm.Code()) code->setPlainText(vm.Code());
        },
        &PrintViewModel::CodeChanged);
    codeLayout->addWidget(code);
    codeColumn->addWidget(codeFrame);

    tabs->addTab(labelTab, QString());
    tabs->addTab(stripTab, QString());
    tabs->addTab(codeTab, QString());
    const char* keys[] = {"PreviewLabelTab", "PreviewStripTab", "PrintCode"};
    for (int i = 0; i < 3; ++i)
        Bind::Key(tabs, QString::fromLatin1(keys[i]), [tabs, i](const QString& t) { tabs->setTabText(i, t); });
    Bind::Follow(
        tabs, vm.Preview(),
        [tabs, &vm] {
            const QSignalBlocker block(tabs);
            tabs->setCurrentIndex(vm.Preview().PreviewTab());
        },
        &PrintPreviewViewModel::PreviewTabChanged);
    connect(tabs, &QTabWidget::currentChanged, tabs, [&vm](int index) { vm.Preview().SetPreviewTab(index); });

    // The zoom group over the right end of the tab strip.
    auto* zoom = new QWidget;
    zoom->setObjectName(QStringLiteral("ZoomGroup"));
    auto* zoomRow = new QHBoxLayout(zoom);
    zoomRow->setContentsMargins(0, 2, 4, 0);
    zoomRow->setSpacing(4);
    QPushButton* out = Button(QStringLiteral("−"), vm.Preview().ZoomOutCommand(), QStringLiteral("zoomStep"));
    out->setObjectName(QStringLiteral("ZoomOut"));
    Bind::Tip(out, QStringLiteral("PreviewZoomOut"));
    QPushButton* fit = Button(QString(), vm.Preview().ZoomFitCommand(), QStringLiteral("zoomFit"));
    fit->setObjectName(QStringLiteral("ZoomFit"));
    Bind::Tip(fit, QStringLiteral("PreviewZoomFitTip"));
    Bind::Follow(
        fit, vm.Preview(), [fit, &vm] { fit->setText(vm.Preview().ZoomText()); },
        &PrintPreviewViewModel::ZoomTextChanged, &PrintPreviewViewModel::PreviewZoomChanged);
    // The zoom text is in the language of the moment.
    Bind::Key(fit, QStringLiteral("PreviewZoomFit"),
              [fit, &vm](const QString&) { fit->setText(vm.Preview().ZoomText()); });
    QPushButton* in = Button(QStringLiteral("+"), vm.Preview().ZoomInCommand(), QStringLiteral("zoomStep"));
    in->setObjectName(QStringLiteral("ZoomIn"));
    Bind::Tip(in, QStringLiteral("PreviewZoomIn"));
    zoomRow->addWidget(out);
    zoomRow->addWidget(fit);
    zoomRow->addWidget(in);
    Bind::Follow(
        zoom, vm.Preview(), [zoom, &vm] { Bind::SetShown(zoom, vm.Preview().ShowsZoom()); },
        &PrintPreviewViewModel::ShowsZoomChanged, &PrintPreviewViewModel::PreviewTabChanged);
    tabs->setCornerWidget(zoom, Qt::TopRightCorner);

    // The previews draw the view model's document and jobs.
    Bind::Follow(
        single, vm.Preview(),
        [single, strip, &vm] {
            single->SetDocument(vm.Preview().PreviewDocument());
            strip->SetDocument(vm.Preview().PreviewDocument());
            single->update();
            strip->update();
        },
        &PrintPreviewViewModel::PreviewDocumentChanged);
    Bind::Follow(single, TAREL_GET(vm.Preview(), PreviewJob),
                 [single, &vm] { single->SetJob(vm.Preview().PreviewJob()); });
    Bind::Follow(strip, TAREL_GET(vm.Preview(), StripJob), [strip, &vm] { strip->SetJob(vm.Preview().StripJob()); });
    Bind::Follow(single, TAREL_GET(vm.Preview(), PreviewIndex),
                 [single, &vm] { single->SetIndex(vm.Preview().PreviewIndex()); });
    Bind::Follow(single, TAREL_GET(vm.Preview(), PreviewZoom), [single, strip, &vm] {
        const QSignalBlocker blockSingle(single);
        const QSignalBlocker blockStrip(strip);
        single->SetZoom(vm.Preview().PreviewZoom());
        strip->SetZoom(vm.Preview().PreviewZoom());
    });
    for (Controls::PrintPreview* preview : {single, strip})
        connect(preview, &Controls::PrintPreview::ZoomChanged, preview,
                [&vm](double z) { vm.Preview().SetPreviewZoom(z); });
    return tabs;
}

QWidget* PrintView::BuildWarnings(PrintViewModel& vm)
{
    QVBoxLayout* column = nullptr;
    QWidget* pane = Form::Stack(column, 4);
    pane->setObjectName(QStringLiteral("WarningsPane"));
    QLabel* summary = Bind::Label(Form::Text(), TAREL_GET(vm, WarningSummary));
    summary->setObjectName(QStringLiteral("WarningSummary"));
    Bind::Visible(summary,
                  Bind::Of(
                      vm, [](const PrintViewModel& m) { return !m.WarningSummary().isEmpty(); },
                      &PrintViewModel::WarningSummaryChanged));
    column->addWidget(summary);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("WarningScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(120);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("WarningList"));
    warningRows_ = new QVBoxLayout(list);
    warningRows_->setContentsMargins(0, 0, 0, 0);
    warningRows_->setSpacing(3);
    scroll->setWidget(list);
    column->addWidget(scroll);

    // Rows come one by one from a rebuild: the list is laid out once they are all in.
    auto refill = [this, list] {
        if (list->property("refillPending").toBool()) return;
        list->setProperty("refillPending", true);
        QMetaObject::invokeMethod(
            list,
            [this, list] {
                list->setProperty("refillPending", false);
                FillWarnings();
            },
            Qt::QueuedConnection);
    };
    ViewModels::PrintWarningList* warnings = &vm.Warnings();
    connect(warnings, &QAbstractItemModel::modelReset, list, refill);
    connect(warnings, &QAbstractItemModel::rowsInserted, list, refill);
    connect(warnings, &QAbstractItemModel::rowsRemoved, list, refill);
    connect(warnings, &QAbstractItemModel::dataChanged, list, refill);
    // The texts are in the language of the moment.
    Bind::Key(list, QStringLiteral("PrintCheckGoTo"), [refill](const QString&) { refill(); });
    FillWarnings();
    return pane;
}

void PrintView::FillWarnings()
{
    if (!model_ || !warningRows_) return;
    QWidget* list = warningRows_->parentWidget();
    while (QLayoutItem* item = warningRows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& items = model_->Warnings().Items();
    ViewModels::Command* show = model_->ShowObjectCommand();
    const QString tip = Localization::Texts::Current()[QStringLiteral("PrintCheckGoTo")];
    for (size_t i = 0; i < items.size(); ++i) {
        const Core::PrintWarning& warning = items[i];
        auto* button = new WarningItem;
        button->setObjectName(QStringLiteral("Warning"));
        // The row's tint is the skin's, so it darkens with a dark skin.
        const QString severity = warning.Severity == Core::WarningSeverity::Error ? QStringLiteral(" severityError")
            : warning.Severity == Core::WarningSeverity::Warning                  ? QStringLiteral(" severityWarning")
                                                                                  : QString();
        Styles::SetStyleClasses(button, QStringLiteral("warningItem") + severity);
        button->setAutoDefault(false);
        button->setToolTip(tip);
        auto* layout = new QHBoxLayout(button);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* text = new QLabel(Converters::WarningText(warning));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        Styles::SetStyleClasses(text, QStringLiteral("warningText"));
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(text);
        const QVariant row = static_cast<int>(i);
        Bind::Command(button, show, row);
        button->installEventFilter(this);
        warningRows_->addWidget(button);
    }
    warningRows_->addStretch(1);
    list->updateGeometry();
}

void PrintView::ApplyPaneHeights()
{
    if (!model_ || !page_) return;
    // Set once for each view model: the records region only with a data source, the prompts only
    // when there is something to ask.
    QWidget* records = rightSplit_->widget(0);
    const bool hasData = model_->HasDataSource();
    records->setVisible(hasData);
    rightSplit_->handle(1)->setVisible(hasData);
    if (hasData) rightSplit_->setSizes({3000, 2000});
    QWidget* prompts = leftPane_->widget(1);
    const bool hasPrompts = !model_->Records().Prompts().isEmpty();
    prompts->setVisible(hasPrompts);
    leftPane_->handle(1)->setVisible(hasPrompts);
    if (hasPrompts) leftPane_->setSizes({3000, 2000});
}

void PrintView::UpdateHorizontalScroll()
{
    if (!model_ || !recordList_ || !recordsHScroll_) return;
    const HorizontalRange range = HorizontalScrollRange(recordList_->width(), model_->Records().RecordsWidth());
    {
        const QSignalBlocker block(recordsHScroll_);
        recordsHScroll_->setRange(0, range.Maximum);
        recordsHScroll_->setPageStep(std::max(1, range.Viewport));
        recordsHScroll_->setSingleStep(range.SmallChange);
        recordsHScroll_->setProperty("largeChange", range.LargeChange);
    }
    recordsHScroll_->setVisible(range.Visible);
    const double clamped = std::clamp(model_->Records().RecordsScrollX(), 0.0, static_cast<double>(range.Maximum));
    model_->Records().SetRecordsScrollX(clamped);
    const QSignalBlocker block(recordsHScroll_);
    recordsHScroll_->setValue(static_cast<int>(std::lround(clamped)));
}

bool PrintView::OnTableWheel(QEvent* event)
{
    if (!model_ || !recordsHScroll_) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    const QPoint delta = wheel->angleDelta();
    const std::optional<double> shifted =
        WheelShift(model_->Records().RecordsScrollX(), recordsHScroll_->maximum(), delta.x() / 120.0, delta.y() / 120.0,
                   wheel->modifiers().testFlag(Qt::ShiftModifier));
    if (!shifted) return false;
    model_->Records().SetRecordsScrollX(*shifted);
    event->accept();
    return true;
}

void PrintView::WatchTable(QWidget* table)
{
    // The wheel is looked at before any element of the table sees it.
    table->setProperty("printTable", true);
}

namespace {

// The keys of an action, as the keyboard sends them: a keypad key counts as its main one.
bool IsKeyOf(const QAction* action, const QKeyEvent* key)
{
    if (!action) return false;
    const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    return action->shortcuts().contains(pressed);
}

bool InsideTable(QObject* watched)
{
    for (auto* w = qobject_cast<QWidget*>(watched); w; w = w->parentWidget())
        if (w->property("printTable").toBool()) return true;
    return false;
}

}  // namespace

bool PrintView::event(QEvent* event)
{
    // The print keys on the page are the page's own, not the window's.
    if (event->type() == QEvent::ShortcutOverride && IsKeyOf(PrintAction(), static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void PrintView::keyPressEvent(QKeyEvent* event)
{
    if (QAction* print = PrintAction(); IsKeyOf(print, event)) {
        // Off while the command can't run, so the press does nothing then.
        print->trigger();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PrintView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        if (InsideTable(watched)) return OnTableWheel(event);
        break;
    case QEvent::ShortcutOverride:
        // The key is claimed here so that it comes back as a key press of the page.
        if (IsKeyOf(PrintAction(), static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (IsKeyOf(PrintAction(), static_cast<QKeyEvent*>(event))) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
        break;
    case QEvent::Resize:
        if (watched == recordList_) UpdateHorizontalScroll();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void PrintView::FollowProgress()
{
    // The live panel lies over the whole page, following its size by itself, and shows itself
    // while the job's progress is open.
    if (!model_ || !model_->Send().Progress()) return;
    progress_ = new PrintProgressView(*model_->Send().Progress(), this);
    progress_->setObjectName(QStringLiteral("PrintProgress"));
    progress_->raise();
}

void PrintView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FocusStart();
}

void PrintView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitColumns();
}

void PrintView::FitColumns()
{
    if (!grid_ || !leftPane_) return;
    const bool narrow = width() < 1000;
    if (narrow)
        grid_->setContentsMargins(16, 14, 16, 12);
    else
        grid_->setContentsMargins(28, 22, 24, 18);
    const QMargins margins = grid_->contentsMargins();
    const int room = width() - margins.left() - margins.right() - 18;
    const int left = std::clamp(static_cast<int>(room * 0.42), 340, 470);
    if (leftPane_->width() == left && grid_->columnMinimumWidth(0) == left) return;
    leftPane_->setFixedWidth(left);
    grid_->setColumnMinimumWidth(0, left);
}

void PrintView::FocusStart()
{
    // With records, a reader in keyboard mode can scan at once; otherwise the page takes the keys,
    // so that Ctrl+P works before anything on it was clicked.
    QWidget* scan = Part(QStringLiteral("ScanText"));
    if (scan && model_ && model_->HasDataSource()) {
        scan->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus)) setFocus(Qt::OtherFocusReason);
}

PrintView* FollowPrintPage(ViewModels::PrintingViewModel& owner, std::function<PrintViewModel*()> page, QWidget* parent)
{
    auto* view = new PrintView(parent);
    ViewModels::Follow(
        view, owner, [view, page] { view->SetContext(page()); }, &ViewModels::PrintingViewModel::PrintPageChanged);
    return view;
}

}  // namespace TarelBarcode::UI::Views
