#include "ui/views/labelsetup/StandardGalleryView.h"

#include "ui/assets/Icons.h"
#include "ui/controls/PrintPreview.h"
#include "ui/localization/Texts.h"
#include "ui/styles/Skins.h"
#include "ui/styles/StyleSheet.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/RowDelegate.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;
using ViewModels::StandardGalleryViewModel;
using ViewModels::StandardItem;
using namespace Form;

namespace {

const char* const kGalleryStyle = R"(
#StandardGalleryView { background: @TarelPanelBrush; }
QLabel[class~="caption"] { font-size: 12px; font-weight: 600; color: @TarelAccentInk; margin: 0px 0px 6px 0px; }
QLabel[class~="status"] { color: @TarelMutedBrush; font-size: 12px; font-weight: 600; }
QLabel[class~="status"][class~="bad"] { color: @TarelErrorInk; }
QLabel[class~="itemName"] { font-size: 12.5px; font-weight: 600; background: transparent; }
QLabel[class~="itemDetails"] { font-size: 11.5px; color: @TarelMutedBrush; background: transparent; }
QListWidget#StdCategoryList { font-size: 12.5px; }
QListWidget#StdCategoryList::item { padding: 4px 6px; }
#StdPreviewFrame { background: @TarelSurfaceBrush; border: 1px solid @TarelLineBrush; border-radius: 4px; }
)";

constexpr int DetailsRole = Qt::UserRole + 1;

// A size row: its name in semibold over its details in the muted ink, wrapped to the list's width.
class SizeDelegate : public RowDelegate {
public:
    using RowDelegate::RowDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        DrawBackground(painter, option, index);
        const bool selected = option.state & QStyle::State_Selected;
        const QRect area = option.rect.adjusted(6, 2, -6, -2);
        const auto [name, details] = Texts(index);
        painter->save();
        painter->setFont(NameFont(option.font));
        painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        const QRect nameRect = painter->boundingRect(area, Qt::TextWordWrap, name);
        painter->drawText(area, Qt::TextWordWrap, name);
        painter->setFont(DetailsFont(option.font));
        painter->setPen(selected ? option.palette.highlightedText().color()
                                 : Styles::Skins::Resource(QStringLiteral("TarelMutedBrush")));
        painter->drawText(area.adjusted(0, nameRect.height() + 1, 0, 0), Qt::TextWordWrap, details);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int width = std::max(80, (option.widget ? option.widget->width() - 24 : 230) - 12);
        const auto [name, details] = Texts(index);
        const QFontMetrics nameMetrics(NameFont(option.font)), detailsMetrics(DetailsFont(option.font));
        const int height = nameMetrics.boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, name).height() + 1
            + detailsMetrics.boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, details).height();
        return QSize(width, height + 8);
    }

private:
    static std::pair<QString, QString> Texts(const QModelIndex& index)
    {
        return {index.data(Qt::DisplayRole).toString(), index.data(DetailsRole).toString()};
    }
    static QFont NameFont(QFont font)
    {
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        return font;
    }
    static QFont DetailsFont(QFont font)
    {
        font.setPixelSize(12);
        return font;
    }
};

// A measure of the sheet in its own field, in the one optional box: a count in whole numbers, a
// length with the step and the decimals given ("0.####").
template <class P>
Controls::OptionalDecimalBox* MeasureBox(const P& measure, double minimum, double maximum, double step,
                                         const QString& format)
{
    Controls::OptionalDecimalBox* box = format == u"0"
        ? Form::WholeBox(static_cast<int64_t>(minimum), static_cast<int64_t>(maximum))
        : Form::DecimalBox(*Bind::DecimalOf(minimum), *Bind::DecimalOf(maximum), format, *Bind::DecimalOf(step));
    box->setKeyboardTracking(false);
    return Bind::Number(box, measure);
}

}  // namespace

StandardGalleryView::StandardGalleryView(StandardGalleryViewModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model)
{
    ScreenKeys::On(
        this, [m = &model_] { m->CancelCommand()->Execute(); }, [m = &model_] { m->AcceptCommand()->Execute(); });
    setObjectName(QStringLiteral("StandardGalleryView"));
    setAttribute(Qt::WA_StyledBackground);
    Bind::LocalStyle(this, ScreenSheet() + QString::fromLatin1(kGalleryStyle));
    StandardGalleryViewModel& vm = model_;
    QVBoxLayout* root = Form::Column(this);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(12);
    auto column = [](const char* caption, QWidget* content, int width) {
        auto* holder = new QWidget;
        QVBoxLayout* layout = Form::Column(holder);
        layout->addWidget(KeyLabel(QString::fromLatin1(caption), QStringLiteral("caption")));
        layout->addWidget(content, 1);
        if (width > 0) holder->setFixedWidth(width);
        return holder;
    };
    auto* categories = new QListWidget;
    categories->setObjectName(QStringLiteral("StdCategoryList"));
    categories->setSpacing(2);
    for (const auto& category : vm.Categories()) categories->addItem(category.Name);
    Bind::Follow(
        categories, vm,
        [categories, &vm] {
            const QSignalBlocker block(categories);
            const auto& all = vm.Categories();
            const auto found =
                vm.SelectedCategory() ? std::find(all.begin(), all.end(), *vm.SelectedCategory()) : all.end();
            categories->setCurrentRow(found == all.end() ? -1 : static_cast<int>(found - all.begin()));
        },
        &StandardGalleryViewModel::SelectedCategoryChanged);
    connect(categories, &QListWidget::currentRowChanged, this, [&vm](int row) {
        if (row >= 0 && row < static_cast<int>(vm.Categories().size()))
            vm.SetSelectedCategory(vm.Categories()[static_cast<size_t>(row)]);
    });
    body->addWidget(column("StdCategories", categories, 180));
    sizes_ = new QListWidget;
    sizes_->setObjectName(QStringLiteral("StdSizeList"));
    sizes_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sizes_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sizes_->setWordWrap(true);
    sizes_->setItemDelegate(new SizeDelegate(sizes_));
    Bind::Follow(
        sizes_, vm, [this] { ShowItems(); }, &StandardGalleryViewModel::ItemsChanged);
    Bind::Follow(
        sizes_, vm,
        [this, &vm] {
            const QSignalBlocker block(sizes_);
            const auto& items = vm.Items();
            const auto found = std::find(items.begin(), items.end(), vm.SelectedItem());
            sizes_->setCurrentRow(vm.SelectedItem() && found != items.end() ? static_cast<int>(found - items.begin())
                                                                            : -1);
        },
        &StandardGalleryViewModel::SelectedItemChanged);
    connect(sizes_, &QListWidget::currentRowChanged, this, [&vm](int row) {
        if (row >= 0 && row < static_cast<int>(vm.Items().size()))
            vm.SetSelectedItem(vm.Items()[static_cast<size_t>(row)]);
    });
    body->addWidget(column("StdSizes", sizes_, 260));
    auto* details = BuildDetails();
    details->setObjectName(QStringLiteral("Details"));
    Bind::Visible(details, TAREL_GET(vm, HasSelection), &StandardGalleryViewModel::SelectedItemChanged);
    auto* detailsHolder = new QWidget;
    auto* detailsLayout = new QVBoxLayout(detailsHolder);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    detailsLayout->addWidget(details);
    body->addWidget(detailsHolder, 1);
    root->addLayout(body, 1);

    auto* footer = new QFrame;
    footer->setObjectName(QStringLiteral("StdFooterBar"));
    Styles::SetStyleClasses(footer, QStringLiteral("buttonBar"));
    QHBoxLayout* footerLayout = Form::Across(footer, 8, {16, 10, 16, 10});
    QLabel* note = KeyLabel(QStringLiteral("StdFooter"), QStringLiteral("hint"));
    note->setContentsMargins(0, 0, 16, 0);
    footerLayout->addWidget(note, 1, Qt::AlignVCenter);
    auto* cancelButton = CommandButton(vm.CancelCommand(), QStringLiteral("Cancel"), IconKey::IconCancel);
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    cancelButton->setMinimumWidth(90);
    auto* createButton = CommandButton(vm.AcceptCommand(), QStringLiteral("StdCreate"), IconKey::IconCheck);
    createButton->setObjectName(QStringLiteral("CreateButton"));
    createButton->setMinimumWidth(110);
    Styles::AddStyleClass(createButton, QStringLiteral("accent"));
    footerLayout->addWidget(cancelButton);
    footerLayout->addWidget(createButton);
    root->addWidget(footer);
}

void StandardGalleryView::ShowItems()
{
    const QSignalBlocker block(sizes_);
    sizes_->clear();
    for (const std::shared_ptr<StandardItem>& entry : model_.Items()) {
        auto* item = new QListWidgetItem(entry->Name());
        item->setData(DetailsRole, entry->Details());
        sizes_->addItem(item);
    }
}

QWidget* StandardGalleryView::BuildDetails()
{
    StandardGalleryViewModel& vm = model_;
    auto* details = new QWidget;
    QVBoxLayout* layout = Form::Column(details);
    layout->addWidget(KeyLabel(QStringLiteral("StdPreview"), QStringLiteral("caption")));
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("StdPreviewFrame"));
    frame->setMinimumHeight(200);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    Styles::SetStyleClasses(scroll, QStringLiteral("clear"));
    auto* preview = new Controls::PrintPreview;
    preview->setObjectName(QStringLiteral("Preview"));
    scroll->setWidget(preview);
    frameLayout->addWidget(scroll);
    Bind::Follow(
        preview, vm,
        [preview, &vm] {
            preview->SetDocument(vm.PreviewDocument().get());
            preview->SetJob(vm.PreviewJob());
        },
        &StandardGalleryViewModel::PreviewDocumentChanged, &StandardGalleryViewModel::PreviewJobChanged);
    layout->addWidget(frame, 1);

    auto* measures = new QWidget;
    QVBoxLayout* measuresLayout = Form::Column(measures, 0, {0, 10, 0, 0});
    measuresLayout->addWidget(KeyLabel(QStringLiteral("StdMeasures"), QStringLiteral("caption")));
    QGridLayout* form = Form::Grid(nullptr, {-1, 0, -1, 0}, {.RowGap = 6, .ColumnGap = 10});
    int units = 0;
    auto withUnit = [&vm, &units](QWidget* box) {
        auto* holder = new QWidget;
        QHBoxLayout* row = Form::Across(holder, 6);
        row->addWidget(box, 1);
        QLabel* unit = Label(QStringLiteral("label"));
        Bind::Follow(
            unit, vm, [unit, &vm] { unit->setText(vm.UnitText()); }, &StandardGalleryViewModel::UnitTextChanged,
            &StandardGalleryViewModel::SelectedItemChanged);
        unit->setObjectName(QStringLiteral("UnitLabel%1").arg(units++));
        row->addWidget(unit);
        return holder;
    };
    auto* widthField = MeasureBox(TAREL_PROP(vm, LabelWidth), 0.1, 2000, 0.125, QStringLiteral("0.####"));
    widthField->setObjectName(QStringLiteral("WidthField"));
    form->addWidget(Form::Caption(QStringLiteral("StdWidth")), 0, 0);
    form->addWidget(withUnit(widthField), 0, 1);
    form->addWidget(Form::Caption(QStringLiteral("StdHeight")), 0, 2);
    form->addWidget(withUnit(MeasureBox(TAREL_PROP(vm, LabelHeight), 0.1, 2000, 0.125, QStringLiteral("0.####"))), 0,
                    3);
    auto* columnsField = MeasureBox(TAREL_PROP(vm, Columns), 1, 50, 1, QStringLiteral("0"));
    columnsField->setObjectName(QStringLiteral("ColumnsField"));
    auto* rowsField = MeasureBox(TAREL_PROP(vm, Rows), 1, 100, 1, QStringLiteral("0"));
    rowsField->setObjectName(QStringLiteral("RowsField"));
    auto* gapField = MeasureBox(TAREL_PROP(vm, GapX), 0, 2000, 0.0625, QStringLiteral("0.####"));
    gapField->setObjectName(QStringLiteral("GapField"));
    struct Cell {
        const char* key;
        QWidget* field;
    };
    const Cell cells[] = {
        {"StdColumns", columnsField},
        {"StdRows", rowsField},
        {"StdMarginLeft", MeasureBox(TAREL_PROP(vm, MarginLeft), 0, 2000, 0.0625, QStringLiteral("0.####"))},
        {"StdMarginTop", MeasureBox(TAREL_PROP(vm, MarginTop), 0, 2000, 0.0625, QStringLiteral("0.####"))},
        {"StdGapX", gapField},
        {"StdGapY", MeasureBox(TAREL_PROP(vm, GapY), 0, 2000, 0.0625, QStringLiteral("0.####"))},
    };
    for (int i = 0; i < 6; ++i) {
        const int row = 1 + i / 2, column = (i % 2) * 2;
        QLabel* caption = Form::Caption(QString::fromLatin1(cells[i].key));
        form->addWidget(caption, row, column);
        form->addWidget(cells[i].field, row, column + 1);
        for (QWidget* w : {static_cast<QWidget*>(caption), cells[i].field}) {
            Bind::Visible(w, TAREL_GET(vm, IsSheet), &StandardGalleryViewModel::SelectedItemChanged);
            w->setProperty("sheetRow", true);
        }
    }
    auto* status = Label(QStringLiteral("status"));
    status->setObjectName(QStringLiteral("Status"));
    status->setWordWrap(true);
    Bind::Follow(
        status, vm, [status, &vm] { status->setText(vm.SheetStatus()); },
        &StandardGalleryViewModel::SheetStatusChanged);
    Bind::Follow(
        status, vm,
        [status, &vm] {
            if (vm.SheetFits())
                Styles::RemoveStyleClass(status, QStringLiteral("bad"));
            else
                Styles::AddStyleClass(status, QStringLiteral("bad"));
        },
        &StandardGalleryViewModel::SheetFitsChanged);
    Bind::Visible(status, TAREL_GET(vm, IsSheet), &StandardGalleryViewModel::SelectedItemChanged);
    form->addWidget(status, 4, 0, 1, 4);
    measuresLayout->addLayout(form);
    QLabel* hint = KeyLabel(QStringLiteral("StdScaleHint"), QStringLiteral("hint"));
    hint->setContentsMargins(0, 8, 0, 0);
    measuresLayout->addWidget(hint);
    layout->addWidget(measures);
    return details;
}

StandardGalleryWindow::StandardGalleryWindow(StandardGalleryViewModel& model, QWidget* owner)
    : ScreenWindow(new StandardGalleryView(model), {IconKey::IconStandard, {1100, 700}, {860, 520}}, owner)
{
    setWindowTitle(model.Title());
    CloseOn(&model, &StandardGalleryViewModel::CloseRequested);
}

}  // namespace TarelBarcode::UI::Views
