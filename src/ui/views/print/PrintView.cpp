#include "ui/views/print/PrintView.h"

#include "ui/converters/Converters.h"
#include "ui/localization/Texts.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/print/PrintViewModel.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"
#include "ui/views/print/PrintPreviewView.h"
#include "ui/views/print/PrintRecordsView.h"
#include "ui/views/print/PrintSendView.h"
#include "ui/views/print/PrintSettingsView.h"
#include "ui/views/printers/PrintProgressView.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace TarelBarcode::UI::Views {

using ViewModels::PrintViewModel;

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
QLabel[class~="fine"], QCheckBox[class~="fine"], QPushButton[class~="fine"], QComboBox[class~="fine"] { font-size: 12px; }
QLabel[class~="storageNote"] { font-size: 11.5px; background: transparent; }
QCheckBox[class~="markAll"] { padding: 0px; margin-left: 3px; }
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
    QObject::disconnect(jobHook_);
}

void PrintView::SetContext(PrintViewModel* model)
{
    if (model == model_ && (model == nullptr || page_)) return;
    Release();
    model_ = model;
    if (!model) return;
    destroyedHook_ = connect(model, &QObject::destroyed, this, [this] { Release(); });
    BuildPage(*model);
    FollowProgress();
    jobHook_ = connect(&model->Send(), &ViewModels::PrintSendViewModel::JobChanged, this, [this] { FollowProgress(); });
    // The page's Print key holds wherever the focus is on the page; the window takes its own
    // Print key off while the page shows.
    printKeys_ = model->Send().PrintCommand()->Action();
    printKeys_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(printKeys_);
}

bool PrintView::IsBuilt() const
{
    return page_ && partsToBuild_.empty();
}

void PrintView::BuildNextPart()
{
    if (!page_ || partsToBuild_.empty()) return;
    // As many steps as fit in a short turn: a warm program makes the page in one or two turns, the
    // first page of the program (fonts and styles met for the first time) in more.
    QElapsedTimer turn;
    turn.start();
    do {
        std::function<void()> part = std::move(partsToBuild_.front());
        partsToBuild_.erase(partsToBuild_.begin());
        part();
        // Showing the page is followed at once by its first paint: it takes a turn of its own
        // unless the parts took next to none.
    } while (!partsToBuild_.empty() && turn.elapsed() < (partsToBuild_.size() == 1 ? 2 : 4));
    if (!partsToBuild_.empty()) ScheduleNextPart();
}

void PrintView::ShowBuiltPage()
{
    // Laid out and shown whole, once: the parts never show half built.
    ApplyPaneHeights();
    FitColumns();
    page_->show();
    // A job's panel that shows already pictures the page made under it, once laid out.
    if (progress_)
        QMetaObject::invokeMethod(
            progress_, [progress = QPointer<PrintProgressView>(progress_)] { progress->RetakeBeneath(); },
            Qt::QueuedConnection);
    if (isVisible()) FocusStart();
}

PrintViewModel* PrintView::Context() const
{
    return model_;
}

void PrintView::Release()
{
    // Every binding lives in the page: deleting it lets go of the view model at once.
    QObject::disconnect(destroyedHook_);
    QObject::disconnect(jobHook_);
    if (printKeys_) removeAction(printKeys_);
    printKeys_ = nullptr;
    if (progress_) progress_->SetModel(nullptr);
    delete page_;
    page_ = nullptr;
    partsToBuild_.clear();
    grid_ = nullptr;
    leftPane_ = rightSplit_ = nullptr;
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
    // The page is made hidden inside the view, so that its parts take the view's styles as they are
    // made and are styled once, when the page shows; the parts are made over a few turns of the
    // event loop, so opening the page never holds the window long.
    page_ = new QWidget(this);
    page_->setObjectName(QStringLiteral("PrintPage"));
    page_->setAttribute(Qt::WA_StyledBackground, true);
    page_->hide();
    auto* grid = new QGridLayout(page_);
    grid_ = grid;
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    grid->setColumnMinimumWidth(1, 18);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);

    leftPane_ = new QSplitter(Qt::Vertical, page_);
    leftPane_->setObjectName(QStringLiteral("LeftPane"));
    leftPane_->setChildrenCollapsible(false);
    leftPane_->setHandleWidth(6);
    grid->addWidget(leftPane_, 1, 0);

    auto* rightPane = new QWidget(page_);
    rightPane->setObjectName(QStringLiteral("RightPane"));
    QVBoxLayout* right = Form::Column(rightPane, 8);
    rightSplit_ = new QSplitter(Qt::Vertical, rightPane);
    rightSplit_->setObjectName(QStringLiteral("RightSplit"));
    rightSplit_->setChildrenCollapsible(false);
    rightSplit_->setHandleWidth(8);
    right->addWidget(rightSplit_, 1);
    grid->addWidget(rightPane, 1, 2);
    FitColumns();
    root_->addWidget(page_);

    // Each part is made as a child of its place: moving a made part into the view styles it again.
    partsToBuild_ = {
        [this, &vm, grid] {
            auto* top = new PrintSendView(vm.Send(), page_);
            grid->addWidget(top, 0, 0, 1, 3);
        },
        [this, &vm] {
            // The longest part of a first opening: its rows come in steps of their own.
            std::vector<std::function<void()>> steps;
            leftPane_->addWidget(PrintSettingsView::InSteps(
                vm.Settings(), {vm, vm.Records(), vm.Send().StoreFormatCommand()}, leftPane_, steps));
            partsToBuild_.insert(partsToBuild_.begin(), std::make_move_iterator(steps.begin()),
                                 std::make_move_iterator(steps.end()));
        },
        [this, &vm] {
            leftPane_->addWidget(new PrintPromptsView(vm.Records(), leftPane_));
            leftPane_->setStretchFactor(0, 3);
            leftPane_->setStretchFactor(1, 2);
            leftPane_->handle(1)->setObjectName(QStringLiteral("PromptsSplitter"));
        },
        [this, &vm] { rightSplit_->addWidget(new PrintRecordsView(vm.Records(), vm.Preview(), vm, rightSplit_)); },
        [this, &vm, right] {
            rightSplit_->addWidget(new PrintPreviewView(vm.Preview(), vm, rightSplit_));
            rightSplit_->setStretchFactor(0, 3);
            rightSplit_->setStretchFactor(1, 2);
            rightSplit_->handle(1)->setObjectName(QStringLiteral("RecordsSplitter"));
            right->addWidget(BuildWarnings(vm));
        },
        [this] { ShowBuiltPage(); },
    };
    ScheduleNextPart();
}

void PrintView::ScheduleNextPart()
{
    // A timed call rather than a posted one (which a zero time is too): posted calls run back to
    // back before the timers the window has waiting, so the turns would add up to one long block.
    QTimer::singleShot(1, Qt::PreciseTimer, page_, [this] { BuildNextPart(); });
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
    // A frame around stops, none itself: Tab goes to what it holds.
    scroll->setFocusPolicy(Qt::NoFocus);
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

void PrintView::FollowProgress()
{
    // The live panel lies over the whole page, following its size by itself, and shows itself
    // while the job's progress is open. It follows the page's job of the moment; made for the
    // first job, it is bound to each one after.
    ViewModels::PrintProgressViewModel* progress = model_ ? model_->Send().Progress() : nullptr;
    if (progress_) {
        progress_->SetModel(progress);
    } else if (progress) {
        progress_ = new PrintProgressView(*progress, this);
        progress_->setObjectName(QStringLiteral("PrintProgress"));
    }
    if (progress) progress_->raise();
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
