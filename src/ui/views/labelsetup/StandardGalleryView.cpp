#include "ui/views/labelsetup/StandardGalleryView.h"

#include "app/localization/Texts.h"
#include "ui/assets/Icons.h"
#include "ui/controls/PrintPreview.h"
#include "ui/styles/Skins.h"
#include "ui/styles/StyleSheet.h"
#include "ui/views/common/FormRows.h"

#include <QApplication>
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
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;
using ViewModels::StandardGalleryViewModel;
using ViewModels::StandardItem;
using namespace Form;

namespace {

const char* const kGalleryStyle = R"(
#StandardGalleryView { background: @TarelPanelBrush; }
#StdFooterBar { background: @TarelSurfaceBrush; border-top: 1px solid @TarelLineBrush; }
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
class SizeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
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

// A measure of the sheet in its own field.
template <class P>
QDoubleSpinBox* MeasureBox(const P& measure, double minimum, double maximum, double step, int decimals)
{
    return Bind::NumberOrNone(NumberField(minimum, maximum, step, decimals), measure);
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
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(12);
    auto column = [](const char* caption, QWidget* content, int width) {
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(KeyLabel(QString::fromLatin1(caption), QStringLiteral("caption")));
        layout->addWidget(content, 1);
        if (width > 0) holder->setFixedWidth(width);
        return holder;
    };
    Categories = new QListWidget;
    Categories->setObjectName(QStringLiteral("StdCategoryList"));
    Categories->setSpacing(2);
    for (const auto& category : vm.Categories()) Categories->addItem(category.Name);
    Bind::Follow(
        Categories, vm,
        [this, &vm] {
            const QSignalBlocker block(Categories);
            const auto& all = vm.Categories();
            const auto found =
                vm.SelectedCategory() ? std::find(all.begin(), all.end(), *vm.SelectedCategory()) : all.end();
            Categories->setCurrentRow(found == all.end() ? -1 : static_cast<int>(found - all.begin()));
        },
        &StandardGalleryViewModel::SelectedCategoryChanged);
    connect(Categories, &QListWidget::currentRowChanged, this, [&vm](int row) {
        if (row >= 0 && row < static_cast<int>(vm.Categories().size()))
            vm.SetSelectedCategory(vm.Categories()[static_cast<size_t>(row)]);
    });
    body->addWidget(column("StdCategories", Categories, 180));
    Sizes = new QListWidget;
    Sizes->setObjectName(QStringLiteral("StdSizeList"));
    Sizes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Sizes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Sizes->setWordWrap(true);
    Sizes->setItemDelegate(new SizeDelegate(Sizes));
    Bind::Follow(
        Sizes, vm, [this] { ShowItems(); }, &StandardGalleryViewModel::ItemsChanged);
    Bind::Follow(
        Sizes, vm,
        [this, &vm] {
            const QSignalBlocker block(Sizes);
            const auto& items = vm.Items();
            const auto found = std::find(items.begin(), items.end(), vm.SelectedItem());
            Sizes->setCurrentRow(vm.SelectedItem() && found != items.end() ? static_cast<int>(found - items.begin())
                                                                           : -1);
        },
        &StandardGalleryViewModel::SelectedItemChanged);
    connect(Sizes, &QListWidget::currentRowChanged, this, [&vm](int row) {
        if (row >= 0 && row < static_cast<int>(vm.Items().size()))
            vm.SetSelectedItem(vm.Items()[static_cast<size_t>(row)]);
    });
    body->addWidget(column("StdSizes", Sizes, 260));
    Details = BuildDetails();
    Details->setObjectName(QStringLiteral("Details"));
    Bind::Visible(Details, TAREL_GET(vm, HasSelection), &StandardGalleryViewModel::SelectedItemChanged);
    auto* detailsHolder = new QWidget;
    auto* detailsLayout = new QVBoxLayout(detailsHolder);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    detailsLayout->addWidget(Details);
    body->addWidget(detailsHolder, 1);
    root->addLayout(body, 1);

    auto* footer = new QFrame;
    footer->setObjectName(QStringLiteral("StdFooterBar"));
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(16, 10, 16, 10);
    footerLayout->setSpacing(8);
    QLabel* note = KeyLabel(QStringLiteral("StdFooter"), QStringLiteral("hint"));
    note->setContentsMargins(0, 0, 16, 0);
    footerLayout->addWidget(note, 1, Qt::AlignVCenter);
    CancelButton = CommandButton(vm.CancelCommand(), QStringLiteral("Cancel"), IconKey::IconCancel);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setMinimumWidth(90);
    CreateButton = CommandButton(vm.AcceptCommand(), QStringLiteral("StdCreate"), IconKey::IconCheck);
    CreateButton->setObjectName(QStringLiteral("CreateButton"));
    CreateButton->setMinimumWidth(110);
    Styles::AddStyleClass(CreateButton, QStringLiteral("accent"));
    footerLayout->addWidget(CancelButton);
    footerLayout->addWidget(CreateButton);
    root->addWidget(footer);
}

void StandardGalleryView::ShowItems()
{
    const QSignalBlocker block(Sizes);
    Sizes->clear();
    for (const std::shared_ptr<StandardItem>& entry : model_.Items()) {
        auto* item = new QListWidgetItem(entry->Name());
        item->setData(DetailsRole, entry->Details());
        Sizes->addItem(item);
    }
}

QWidget* StandardGalleryView::BuildDetails()
{
    StandardGalleryViewModel& vm = model_;
    auto* details = new QWidget;
    auto* layout = new QVBoxLayout(details);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(KeyLabel(QStringLiteral("StdPreview"), QStringLiteral("caption")));
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("StdPreviewFrame"));
    frame->setMinimumHeight(200);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    Preview = new Controls::PrintPreview;
    Preview->setObjectName(QStringLiteral("Preview"));
    scroll->setWidget(Preview);
    frameLayout->addWidget(scroll);
    Bind::Follow(
        Preview, vm,
        [this, &vm] {
            Preview->SetDocument(vm.PreviewDocument().get());
            Preview->SetJob(vm.PreviewJob());
        },
        &StandardGalleryViewModel::PreviewDocumentChanged, &StandardGalleryViewModel::PreviewJobChanged);
    layout->addWidget(frame, 1);

    auto* measures = new QWidget;
    auto* measuresLayout = new QVBoxLayout(measures);
    measuresLayout->setContentsMargins(0, 10, 0, 0);
    measuresLayout->setSpacing(0);
    measuresLayout->addWidget(KeyLabel(QStringLiteral("StdMeasures"), QStringLiteral("caption")));
    auto* form = new QGridLayout;
    form->setVerticalSpacing(6);
    form->setHorizontalSpacing(10);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    auto withUnit = [this, &vm](QDoubleSpinBox* box) {
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(box, 1);
        QLabel* unit = Label(QStringLiteral("label"));
        Bind::Follow(
            unit, vm, [unit, &vm] { unit->setText(vm.UnitText()); }, &StandardGalleryViewModel::UnitTextChanged,
            &StandardGalleryViewModel::SelectedItemChanged);
        unit->setObjectName(QStringLiteral("UnitLabel%1").arg(UnitLabels.size()));
        UnitLabels << unit;
        row->addWidget(unit);
        return holder;
    };
    WidthField = MeasureBox(TAREL_PROP(vm, LabelWidth), 0.1, 2000, 0.125, 4);
    WidthField->setObjectName(QStringLiteral("WidthField"));
    form->addWidget(KeyLabel(QStringLiteral("StdWidth"), QStringLiteral("label")), 0, 0);
    form->addWidget(withUnit(WidthField), 0, 1);
    form->addWidget(KeyLabel(QStringLiteral("StdHeight"), QStringLiteral("label")), 0, 2);
    form->addWidget(withUnit(MeasureBox(TAREL_PROP(vm, LabelHeight), 0.1, 2000, 0.125, 4)), 0, 3);
    ColumnsField = MeasureBox(TAREL_PROP(vm, Columns), 1, 50, 1, 0);
    ColumnsField->setObjectName(QStringLiteral("ColumnsField"));
    RowsField = MeasureBox(TAREL_PROP(vm, Rows), 1, 100, 1, 0);
    RowsField->setObjectName(QStringLiteral("RowsField"));
    GapField = MeasureBox(TAREL_PROP(vm, GapX), 0, 2000, 0.0625, 4);
    GapField->setObjectName(QStringLiteral("GapField"));
    struct Cell {
        const char* key;
        QWidget* field;
    };
    const Cell cells[] = {
        {"StdColumns", ColumnsField},
        {"StdRows", RowsField},
        {"StdMarginLeft", MeasureBox(TAREL_PROP(vm, MarginLeft), 0, 2000, 0.0625, 4)},
        {"StdMarginTop", MeasureBox(TAREL_PROP(vm, MarginTop), 0, 2000, 0.0625, 4)},
        {"StdGapX", GapField},
        {"StdGapY", MeasureBox(TAREL_PROP(vm, GapY), 0, 2000, 0.0625, 4)},
    };
    for (int i = 0; i < 6; ++i) {
        const int row = 1 + i / 2, column = (i % 2) * 2;
        QLabel* caption = KeyLabel(QString::fromLatin1(cells[i].key), QStringLiteral("label"));
        form->addWidget(caption, row, column);
        form->addWidget(cells[i].field, row, column + 1);
        for (QWidget* w : {static_cast<QWidget*>(caption), cells[i].field}) {
            Bind::Visible(w, TAREL_GET(vm, IsSheet), &StandardGalleryViewModel::SelectedItemChanged);
            w->setProperty("sheetRow", true);
            SheetRows << w;
        }
    }
    Status = Label(QStringLiteral("status"));
    Status->setObjectName(QStringLiteral("Status"));
    Status->setWordWrap(true);
    Bind::Follow(
        Status, vm, [this, &vm] { Status->setText(vm.SheetStatus()); }, &StandardGalleryViewModel::SheetStatusChanged);
    Bind::Follow(
        Status, vm,
        [this, &vm] {
            if (vm.SheetFits())
                Styles::RemoveStyleClass(Status, QStringLiteral("bad"));
            else
                Styles::AddStyleClass(Status, QStringLiteral("bad"));
        },
        &StandardGalleryViewModel::SheetFitsChanged);
    Bind::Visible(Status, TAREL_GET(vm, IsSheet), &StandardGalleryViewModel::SelectedItemChanged);
    form->addWidget(Status, 4, 0, 1, 4);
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
