#include "ui/views/print/PrintRecordsView.h"

#include "ui/assets/Icons.h"
#include "ui/localization/Texts.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/print/PrintPreviewViewModel.h"
#include "ui/viewmodels/print/PrintRecordsViewModel.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"
#include "ui/views/print/PrintViewParts.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;
using ViewModels::PrintPreviewViewModel;
using ViewModels::PrintRecordsViewModel;
using ViewModels::PromptItem;
using namespace PrintParts;

namespace {

QPushButton* SmallButton(ViewModels::Command* command, const QString& key, IconKey icon, QVariant parameter)
{
    QPushButton* button = Form::CommandButton(command, key, icon, std::move(parameter));
    Styles::SetStyleClasses(button, QStringLiteral("small"));
    return button;
}

// The box's hint in the language of the moment.
void Placeholder(QLineEdit* box, const QString& key)
{
    Bind::Key(box, key, [box](const QString& t) { box->setPlaceholderText(t); });
}

}  // namespace

PrintRecordsView::PrintRecordsView(PrintRecordsViewModel& records, PrintPreviewViewModel& preview,
                                   const ViewModels::IPrintResults& page, QWidget* parent)
    : QWidget(parent),
      records_(&records)
{
    QWidget* pane = this;
    pane->setObjectName(QStringLiteral("RecordsPane"));
    pane->setMinimumHeight(170);
    QVBoxLayout* column = Form::Column(pane, 6);

    // Title and hint; only-marked and the marking buttons at the right.
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    QLabel* title = Form::KeyText(QStringLiteral("PrintRecordsTab"), QStringLiteral("title"));
    top->addWidget(title, 0, Qt::AlignVCenter);
    top->addStretch(1);
    top->addSpacing(8);
    auto* onlyMarked = new QCheckBox;
    Bind::Text(onlyMarked, QStringLiteral("PrintOnlyMarked"));
    Bind::Check(onlyMarked, TAREL_PROP(records, OnlyMarked));
    onlyMarked->setObjectName(QStringLiteral("OnlyMarked"));
    Styles::AddStyleClass(onlyMarked, QStringLiteral("fine"));
    Bind::Tip(onlyMarked, QStringLiteral("PrintOnlyMarkedTip"));
    top->addWidget(onlyMarked, 0, Qt::AlignVCenter);
    top->addSpacing(12);
    QPushButton* all =
        SmallButton(records.SelectRecordsCommand(), QStringLiteral("DataSelectAll"), IconKey::IconSelectAll, true);
    all->setObjectName(QStringLiteral("SelectAll"));
    QPushButton* none =
        SmallButton(records.SelectRecordsCommand(), QStringLiteral("DataSelectNone"), IconKey::IconSelectNone, false);
    none->setObjectName(QStringLiteral("SelectNone"));
    auto* reload = new QPushButton;
    reload->setObjectName(QStringLiteral("ReloadRecords"));
    Styles::SetStyleClasses(reload, QStringLiteral("reload"));
    reload->setIcon(Assets::Icon(IconKey::IconRefresh));
    reload->setIconSize(QSize(14, 14));
    reload->setAutoDefault(false);
    Bind::Tip(reload, QStringLiteral("PrintReloadRecords"));
    Bind::Command(reload, records.LoadRecordsCommand());
    for (QPushButton* b : {all, none, reload}) {
        top->addWidget(b, 0, Qt::AlignVCenter);
        if (b != reload) top->addSpacing(4);
    }
    column->addLayout(top);
    // On a line of its own under the buttons, wrapped in the pane's width rather than cut.
    QLabel* hint = Form::KeyText(QStringLiteral("PrintRecordClickHint"), QStringLiteral("muted"));
    hint->setObjectName(QStringLiteral("RecordClickHint"));
    hint->setWordWrap(true);
    hint->setMinimumWidth(0);
    hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(hint);

    // Search, and the scan box a keyboard-mode reader types into; Enter there finds the code.
    auto* find = new QHBoxLayout;
    find->setSpacing(0);
    QLineEdit* search = Bind::Text(new QLineEdit, TAREL_PROP(records, RecordSearch));
    search->setObjectName(QStringLiteral("RecordSearch"));
    search->setClearButtonEnabled(true);
    Placeholder(search, QStringLiteral("PrintSearchRecords"));
    QLineEdit* scan = Bind::Text(new QLineEdit, TAREL_PROP(records, ScanText));
    scan->setObjectName(QStringLiteral("ScanText"));
    Placeholder(scan, QStringLiteral("PrintScanHere"));
    Bind::Tip(scan, QStringLiteral("PrintScanHint"));
    ViewModels::Command* findScanned = records.FindScannedCommand();
    connect(scan, &QLineEdit::returnPressed, scan, [findScanned] {
        if (findScanned->CanExecute()) findScanned->Execute();
    });
    QPushButton* camera = SmallButton(records.ScanWithCameraCommand(), QStringLiteral("PrintScanCamera"),
                                      IconKey::IconBarcode, QVariant());
    camera->setObjectName(QStringLiteral("ScanCamera"));
    // Whether a camera can scan is fixed for the page's life.
    Bind::SetShown(camera, records.CanScanWithCamera());
    find->addWidget(search, 3);
    find->addSpacing(8);
    find->addWidget(scan, 2);
    find->addSpacing(4);
    find->addWidget(camera);
    column->addLayout(find);

    column->addWidget(BuildRecordsTable(records, preview), 1);

    // Loading, the records' status line and how many labels will print.
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 5, 0, 0);
    bottom->setSpacing(0);
    auto* loading = new QProgressBar;
    loading->setObjectName(QStringLiteral("RecordsLoading"));
    loading->setRange(0, 0);
    loading->setTextVisible(false);
    loading->setFixedSize(60, 6);
    Bind::Visible(loading, TAREL_GET(records, IsLoadingRecords));
    bottom->addWidget(loading, 0, Qt::AlignVCenter);
    bottom->addSpacing(8);
    QLabel* status = Bind::Label(Form::Text(QStringLiteral("status")), TAREL_GET(records, RecordsStatus));
    status->setObjectName(QStringLiteral("RecordsStatus"));
    status->setWordWrap(true);
    Form::FollowError(status, TAREL_GET(records, RecordsAreError));
    bottom->addWidget(status, 1, Qt::AlignVCenter);
    QLabel* toPrint = Bind::Label(Form::Text(QStringLiteral("caption strong")), TAREL_GET(page, LabelsToPrintText));
    toPrint->setObjectName(QStringLiteral("LabelsToPrint"));
    bottom->addSpacing(12);
    bottom->addWidget(toPrint, 0, Qt::AlignVCenter);
    column->addLayout(bottom);

    // The columns' total width changes with every load; the range follows it.
    Bind::Follow(
        this, records, [this] { UpdateHorizontalScroll(); }, &PrintRecordsViewModel::RecordsWidthChanged);
}

QWidget* PrintRecordsView::BuildRecordsTable(PrintRecordsViewModel& records, PrintPreviewViewModel& preview)
{
    auto* table = new QFrame;
    table->setObjectName(QStringLiteral("RecordsTable"));
    Styles::SetStyleClasses(table, QStringLiteral("table"));
    QVBoxLayout* rows = Form::Column(table, 0, {1, 1, 1, 1});

    // The header: the mark-all box in the check column, then the column titles, shifted with the cells.
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("RecordsHeaderRow"));
    Styles::SetStyleClasses(header, QStringLiteral("tableHeader"));
    QHBoxLayout* headerRow = Form::Across(header, 0, {RowPadding, 0, RowPadding, 0});
    auto* markAll = new QCheckBox;
    markAll->setObjectName(QStringLiteral("MarkAllVisible"));
    markAll->setTristate(true);
    markAll->setFixedWidth(CheckColumn);
    Styles::SetStyleClasses(markAll, QStringLiteral("markAll"));
    Bind::Tip(markAll, QStringLiteral("PrintMarkVisibleTip"));
    Bind::Follow(markAll, TAREL_GET(records, AllVisibleMarked), [markAll, &records] {
        const QSignalBlocker block(markAll);
        const std::optional<bool> all = records.AllVisibleMarked();
        markAll->setCheckState(!all ? Qt::PartiallyChecked : (*all ? Qt::Checked : Qt::Unchecked));
    });
    // A click turns an empty box on and a full or partial one off, for every shown row.
    connect(markAll, &QCheckBox::clicked, markAll, [&records] {
        const std::optional<bool> all = records.AllVisibleMarked();
        records.SetAllVisibleMarked(all ? !*all : false);
    });
    headerRow->addWidget(markAll, 0, Qt::AlignVCenter);
    auto* shift = new HorizontalShift;
    shift->setObjectName(QStringLiteral("RecordsHeader"));
    auto* strip = new ColumnHeaderStrip;
    strip->setObjectName(QStringLiteral("RecordColumns"));
    shift->SetChild(strip);
    columnStrip_ = strip;
    headerRow->addWidget(shift, 1);
    rows->addWidget(header);

    // The rows: they scroll only up and down; sideways the one offset moves header and cells.
    recordList_ = new QListView;
    recordList_->setObjectName(QStringLiteral("RecordList"));
    Styles::SetStyleClasses(recordList_, QStringLiteral("records"));
    recordList_->setFrameShape(QFrame::NoFrame);
    recordList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    recordList_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    recordList_->setUniformItemSizes(true);
    recordList_->setSelectionMode(QAbstractItemView::SingleSelection);
    recordList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    recordList_->setMouseTracking(true);
    auto* listModel = new RecordListModel(recordList_);
    listModel_ = listModel;
    listModel->SetMarkHook([&records](int32_t position, bool marked) { records.SetRecordMarked(position, marked); });
    recordList_->setModel(listModel);
    QPointer<PrintRecordsViewModel> model(&records);
    recordList_->setItemDelegate(
        new RecordRowDelegate([model] { return model ? model->RecordsScrollX() : 0.0; }, recordList_));
    QListView* list = recordList_;
    auto selectCurrent = [list, listModel, &preview] {
        const int at = listModel->RowOf(preview.CurrentRecord());
        const QSignalBlocker block(list->selectionModel());
        if (at < 0)
            list->selectionModel()->clearSelection();
        else
            list->selectionModel()->setCurrentIndex(listModel->index(at), QItemSelectionModel::ClearAndSelect);
        list->viewport()->update();
    };
    Bind::Follow(list, TAREL_GET(records, Rows), [this, listModel, &records, selectCurrent] {
        listModel->SetRows(records.Rows(), ShownColumns(records.RecordColumns(), recordList_->width()));
        selectCurrent();
    });
    Bind::Follow(strip, TAREL_GET(records, RecordColumns), [this] { ShowColumns(); });
    Bind::Follow(
        list, records, [listModel] { listModel->RefreshMarks(); }, &PrintRecordsViewModel::RecordMarksChanged);
    Bind::Follow(list, TAREL_GET(preview, CurrentRecord), selectCurrent);
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, list,
            [listModel, &preview](const QModelIndex& current) {
                preview.SetCurrentRecord(listModel->PositionAt(current.row()));
            });
    Bind::Follow(list, TAREL_GET(records, RecordsScrollX), [list] { list->viewport()->update(); });
    rows->addWidget(recordList_, 1);

    // The sideways bar, starting where the cells start.
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(CellsStart, 0, 0, 0);
    recordsHScroll_ = new QScrollBar(Qt::Horizontal);
    recordsHScroll_->setObjectName(QStringLiteral("RecordsHScroll"));
    recordsHScroll_->setMinimum(0);
    barRow->addWidget(recordsHScroll_);
    rows->addLayout(barRow);
    QScrollBar* bar = recordsHScroll_;
    Bind::Follow(bar, TAREL_GET(records, RecordsScrollX), [bar, &records] {
        const QSignalBlocker block(bar);
        bar->setValue(static_cast<int>(std::lround(records.RecordsScrollX())));
    });
    connect(bar, &QScrollBar::valueChanged, bar, [&records](int value) { records.SetRecordsScrollX(value); });
    // The page step sizes the slider like the viewport; a click beside it moves by the large change.
    connect(bar, &QScrollBar::actionTriggered, bar, [bar](int action) {
        const int large = bar->property("largeChange").toInt();
        if (large <= 0) return;
        if (action == QAbstractSlider::SliderPageStepAdd)
            bar->setSliderPosition(std::min(bar->maximum(), bar->value() + large));
        else if (action == QAbstractSlider::SliderPageStepSub)
            bar->setSliderPosition(std::max(bar->minimum(), bar->value() - large));
    });
    Bind::Follow(shift, TAREL_GET(records, RecordsScrollX),
                 [shift, &records] { shift->SetOffset(records.RecordsScrollX()); });

    WatchTable(table);
    recordList_->installEventFilter(this);
    return table;
}

void PrintRecordsView::ShowColumns()
{
    if (!records_ || !recordList_) return;
    const QList<ViewModels::RecordColumn> columns = ShownColumns(records_->RecordColumns(), recordList_->width());
    columnStrip_->SetColumns(columns);
    listModel_->SetColumns(columns);
}

void PrintRecordsView::UpdateHorizontalScroll()
{
    if (!records_ || !recordList_ || !recordsHScroll_) return;
    const HorizontalRange range = HorizontalScrollRange(recordList_->width(), records_->RecordsWidth());
    {
        const QSignalBlocker block(recordsHScroll_);
        recordsHScroll_->setRange(0, range.Maximum);
        recordsHScroll_->setPageStep(std::max(1, range.Viewport));
        recordsHScroll_->setSingleStep(range.SmallChange);
        recordsHScroll_->setProperty("largeChange", range.LargeChange);
    }
    recordsHScroll_->setVisible(range.Visible);
    const double clamped = std::clamp(records_->RecordsScrollX(), 0.0, static_cast<double>(range.Maximum));
    records_->SetRecordsScrollX(clamped);
    const QSignalBlocker block(recordsHScroll_);
    recordsHScroll_->setValue(static_cast<int>(std::lround(clamped)));
}

bool PrintRecordsView::OnTableWheel(QEvent* event)
{
    if (!records_ || !recordsHScroll_) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    const QPoint delta = wheel->angleDelta();
    const std::optional<double> shifted =
        WheelShift(records_->RecordsScrollX(), recordsHScroll_->maximum(), delta.x() / 120.0, delta.y() / 120.0,
                   wheel->modifiers().testFlag(Qt::ShiftModifier));
    if (!shifted) return false;
    records_->SetRecordsScrollX(*shifted);
    event->accept();
    return true;
}

void PrintRecordsView::WatchTable(QWidget* table)
{
    // The wheel is looked at before any element of the table sees it.
    table->setProperty("printTable", true);
    table->installEventFilter(this);
    for (QWidget* child : table->findChildren<QWidget*>()) child->installEventFilter(this);
}

namespace {

bool InsideTable(QObject* watched)
{
    for (auto* w = qobject_cast<QWidget*>(watched); w; w = w->parentWidget())
        if (w->property("printTable").toBool()) return true;
    return false;
}

}  // namespace

bool PrintRecordsView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        if (InsideTable(watched)) return OnTableWheel(event);
        break;
    case QEvent::Resize:
        if (watched == recordList_) {
            ShowColumns();
            UpdateHorizontalScroll();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

PrintPromptsView::PrintPromptsView(PrintRecordsViewModel& records, QWidget* parent) : QWidget(parent)
{
    QWidget* pane = this;
    pane->setObjectName(QStringLiteral("PromptsPane"));
    pane->setMinimumHeight(120);
    QVBoxLayout* column = Form::Column(pane, 6, {0, 4, 0, 0});
    column->addWidget(Form::KeyText(QStringLiteral("PrintPromptsTitle"), QStringLiteral("head")));

    auto* table = new QFrame;
    Styles::SetStyleClasses(table, QStringLiteral("table"));
    QVBoxLayout* tableColumn = Form::Column(table, 0, {1, 1, 1, 1});
    auto* header = new QFrame;
    Styles::SetStyleClasses(header, QStringLiteral("tableHeader"));
    QHBoxLayout* headerRow = Form::Across(header);
    for (const char* key : {"PrintPromptHeader", "PrintValueHeader"}) {
        QLabel* title = Form::KeyText(QString::fromLatin1(key), QStringLiteral("columnTitle"));
        headerRow->addWidget(title, 1);
    }
    tableColumn->addWidget(header);

    auto* scroll = new QScrollArea;
    // A frame around stops, none itself: Tab goes to what it holds.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("PromptList"));
    QVBoxLayout* rows = Form::Column(list);
    for (PromptItem* item : records.Prompts()) {
        auto* row = new QWidget;
        auto* grid = new QGridLayout(row);
        grid->setContentsMargins(0, 1, 0, 1);
        grid->setHorizontalSpacing(0);
        grid->setVerticalSpacing(0);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        QLabel* label = Bind::Label(Form::Text(QStringLiteral("promptLabel")), TAREL_GET(*item, Label));
        label->setWordWrap(true);
        QLineEdit* value = Bind::Text(new QLineEdit, TAREL_PROP(*item, Value));
        value->setObjectName(QStringLiteral("PromptValue"));
        auto* valueCell = new QWidget;
        auto* valueLayout = new QHBoxLayout(valueCell);
        valueLayout->setContentsMargins(2, 2, 6, 2);
        valueLayout->addWidget(value);
        QLabel* error = Bind::Label(Form::Text(QStringLiteral("promptError")), TAREL_GET(*item, Error));
        error->setObjectName(QStringLiteral("PromptError"));
        error->setWordWrap(true);
        Bind::Follow(
            error, *item, [error, item] { Bind::SetShown(error, item->HasError()); }, &PromptItem::HasErrorChanged,
            &PromptItem::ErrorChanged);
        grid->addWidget(label, 0, 0, Qt::AlignVCenter);
        grid->addWidget(valueCell, 0, 1);
        grid->addWidget(error, 1, 0, 1, 2);
        rows->addWidget(row);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    tableColumn->addWidget(scroll, 1);
    column->addWidget(table, 1);
}

}  // namespace TarelBarcode::UI::Views
