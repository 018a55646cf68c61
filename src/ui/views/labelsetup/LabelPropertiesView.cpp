#include "ui/views/labelsetup/LabelPropertiesView.h"

#include "ui/assets/Icons.h"
#include "ui/controls/LabelPreview.h"
#include "ui/localization/Texts.h"
#include "ui/styles/Skins.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/labelsetup/SetupLengths.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/labelsetup/LabelSetupFields.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;
using Localization::Texts;
using ViewModels::LabelPropertiesViewModel;
using namespace Form;

namespace {

const char* const kPropertiesStyle = R"(
#LabelPropertiesView { background: @TarelPanelBrush; }
#LpNavigation { background: @TarelSurfaceBrush; border-right: 1px solid @TarelLineBrush; }
#LpNavList { background: transparent; border: none; font-size: 13px; }
#LpNavList::item { padding: 9px 14px; border: none; }
#LpNavList::item:selected { background: @TarelSelectedBrush; color: @TarelInkBrush; }
#LpPreviewPane { border-left: 1px solid @TarelLineBrush; }
QScrollArea#LpScroll { background: transparent; border: none; }
QScrollArea#LpScroll > QWidget > QWidget { background: transparent; }
#LpSwatches { background: transparent; border: none; }
#LpSwatches::item { padding: 3px; margin: 2px; border-radius: 4px; }
#LpSwatches::item:selected { background: @TarelSelectedBrush; border: 1px solid @TarelCyanBrush; }
)";

// A field row with the 200 px label column of this screen.
QWidget* WideRow(QWidget* label, QWidget* field, int labelWidth = 200)
{
    return Form::Row(label, field, nullptr, {.CaptionWidth = labelWidth});
}

QWidget* WideRow(const QString& key, QWidget* field, int labelWidth = 200)
{
    return Form::Row(key, field, nullptr, {.CaptionWidth = labelWidth});
}

// The swatches wrap onto further lines; the list is as high as its lines.
class SwatchList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QListWidget::resizeEvent(event);
        const int perLine = std::max(1, viewport()->width() / gridSize().width());
        const int lines = (count() + perLine - 1) / perLine;
        const int height = std::max(1, lines) * gridSize().height() + 2 * frameWidth() + 4;
        if (height != this->height()) setFixedHeight(height);
    }
};

// A caption of wrapped lines as high as its lines at the width it has: the drawing above it takes
// the height left, whatever the label's shape.
class WrappedCaption : public QLabel {
public:
    QSize minimumSizeHint() const override { return {QLabel::minimumSizeHint().width(), heightForWidth(width())}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        if (event->size().width() != event->oldSize().width()) updateGeometry();
    }
};

QIcon SwatchIcon(const QString& colour)
{
    QPixmap pixmap(38, 28);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Styles::Skins::Resource(QStringLiteral("TarelLineBrush")), 1));
    painter.setBrush(QColor(colour));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 37, 27), 5, 5);
    return QIcon(pixmap);
}

QComboBox* UnitCombo(LabelPropertiesViewModel& vm, std::function<Core::LengthUnit()> get,
                     std::function<void(Core::LengthUnit)> set, const std::vector<Core::LengthUnit>& units)
{
    auto* box = new QComboBox;
    auto fill = [box, get, units] {
        QStringList names;
        for (Core::LengthUnit unit : units) names << ViewModels::WizardConverters::UnitName(unit);
        SetItems(box, names, static_cast<int>(std::find(units.begin(), units.end(), get()) - units.begin()));
    };
    Bind::Follow(box, vm, fill, &LabelPropertiesViewModel::UnitChanged);
    QObject::connect(&Texts::Current(), &Texts::LanguageChanged, box, fill);
    QObject::connect(box, &QComboBox::activated, box, [set, units](int i) {
        if (i >= 0 && i < static_cast<int>(units.size())) set(units[static_cast<size_t>(i)]);
    });
    return box;
}

}  // namespace

LabelPropertiesView::LabelPropertiesView(LabelPropertiesViewModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model)
{
    ScreenKeys::On(
        this, [m = &model_] { m->CancelCommand()->Execute(); }, [m = &model_] { m->AcceptCommand()->Execute(); });
    setObjectName(QStringLiteral("LabelPropertiesView"));
    setAttribute(Qt::WA_StyledBackground);
    // A click on the preview or an empty part of a panel takes the focus: a box left that way
    // passes on the length typed into it, as Tab does.
    setFocusPolicy(Qt::ClickFocus);
    Bind::LocalStyle(this, ScreenSheet() + QString::fromLatin1(kPropertiesStyle));
    LabelPropertiesViewModel& vm = model_;

    QVBoxLayout* root = Form::Column(this);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);

    auto* navigation = new QFrame;
    navigation->setObjectName(QStringLiteral("LpNavigation"));
    navigation->setFixedWidth(170);
    auto* navLayout = new QVBoxLayout(navigation);
    navLayout->setContentsMargins(0, 8, 1, 8);
    auto* navList = new QListWidget;
    navList->setObjectName(QStringLiteral("LpNavList"));
    navList->addItems(vm.Sections());
    navList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    navLayout->addWidget(Bind::Choice(navList, TAREL_PROP(vm, SectionIndex)));
    middle->addWidget(navigation);

    auto* sections = new QWidget;
    QVBoxLayout* sectionsLayout = Form::Column(sections, 0, {20, 8, 20, 16});
    const QList<QWidget*> panels = {BuildPrinterPanel(), BuildDimensionsPanel(), BuildPaperPanel(),
                                    BuildFormatsPanel(), BuildStylePanel(),      BuildInfoPanel()};
    for (int i = 0; i < panels.size(); ++i) {
        panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        sectionsLayout->addWidget(panels[i]);
        Bind::Visible(panels[i],
                      Bind::Of(
                          vm, [i](const LabelPropertiesViewModel& m) { return m.SectionIndex() == i; },
                          &LabelPropertiesViewModel::SectionIndexChanged));
    }
    sectionsLayout->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("LpScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(sections);
    middle->addWidget(scroll, 1);

    auto* pane = new QFrame;
    pane->setObjectName(QStringLiteral("LpPreviewPane"));
    pane->setFixedWidth(240);
    QVBoxLayout* paneLayout = Form::Column(pane, 0, {12, 12, 12, 12});
    QLabel* previewTitle = Form::Section(QStringLiteral("LpPreview"));
    previewTitle->setContentsMargins(0, 0, 0, 6);
    paneLayout->addWidget(previewTitle);
    auto* preview = new Controls::LabelPreview;
    preview->setObjectName(QStringLiteral("Preview"));
    preview->setMinimumHeight(120);
    preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Bind::Follow(
        preview, vm, [preview, &vm] { preview->SetModel(vm.Preview()); }, &LabelPropertiesViewModel::PreviewChanged);
    paneLayout->addWidget(preview, 1);
    auto* previewText = new WrappedCaption;
    previewText->setTextFormat(Qt::PlainText);
    previewText->setIndent(0);
    previewText->setWordWrap(true);
    Styles::SetStyleClasses(previewText, QStringLiteral("hint"));
    previewText->setObjectName(QStringLiteral("PreviewText"));
    previewText->setContentsMargins(0, 8, 0, 0);
    previewText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    Bind::Follow(
        previewText, vm, [previewText, &vm] { previewText->setText(vm.PreviewText()); },
        &LabelPropertiesViewModel::PreviewTextChanged);
    paneLayout->addWidget(previewText);
    middle->addWidget(pane);
    root->addLayout(middle, 1);

    auto* cancelButton = CommandButton(vm.CancelCommand(), QStringLiteral("Cancel"), IconKey::IconCancel);
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto* okButton = CommandButton(vm.AcceptCommand(), QStringLiteral("LpAccept"), IconKey::IconCheck);
    okButton->setObjectName(QStringLiteral("OkButton"));
    QFrame* bar = SetupFields::ButtonBar(QStringLiteral("LpBottom"), {cancelButton, okButton});
    root->addWidget(bar);
}

QWidget* LabelPropertiesView::BuildPrinterPanel()
{
    LabelPropertiesViewModel& vm = model_;
    QVBoxLayout* layout = nullptr;
    QWidget* panel = Form::Titled(layout, QStringLiteral("LpSectionPrinter"));
    auto* printerRow = new QHBoxLayout;
    printerRow->setSpacing(8);
    auto* printerBox = SetupFields::Printers(vm);
    printerBox->setObjectName(QStringLiteral("PrinterBox"));
    printerRow->addWidget(printerBox, 1);
    printerRow->addWidget(
        CommandButton(vm.ManagePrintersCommand(), QStringLiteral("LpPrinterProperties"), IconKey::IconSettings));
    layout->addLayout(printerRow);
    QLabel* details = Label(QStringLiteral("hint"));
    Bind::Follow(
        details, vm, [details, &vm] { details->setText(vm.PrinterDetails()); },
        &LabelPropertiesViewModel::PrinterDetailsChanged, &LabelPropertiesViewModel::PrinterChanged);
    layout->addWidget(details);

    layout->addWidget(Form::Section(QStringLiteral("LpPrinting")));
    auto* speed = Bind::Number(WholeBox(1, 14), TAREL_PROP(vm, Speed));
    speed->setObjectName(QStringLiteral("Speed"));
    Bind::Enabled(speed, TAREL_GET(vm, UseSpeed));
    layout->addWidget(
        WideRow(Bind::Check(Captioned(new QCheckBox, QStringLiteral("PrintSpeed")), TAREL_PROP(vm, UseSpeed)), speed));
    auto* darkness = Bind::Number(WholeBox(0, 30), TAREL_PROP(vm, Darkness));
    darkness->setObjectName(QStringLiteral("Darkness"));
    Bind::Enabled(darkness, TAREL_GET(vm, UseDarkness));
    layout->addWidget(WideRow(
        Bind::Check(Captioned(new QCheckBox, QStringLiteral("PrintDarkness")), TAREL_PROP(vm, UseDarkness)), darkness));

    layout->addWidget(Form::Section(QStringLiteral("LpStorage")));
    layout->addWidget(
        Bind::Check(Captioned(new QCheckBox, QStringLiteral("LpStorageEnable")), TAREL_PROP(vm, StorageEnabled)));
    auto* storageBlock = new QWidget;
    storageBlock->setObjectName(QStringLiteral("StorageBlock"));
    QVBoxLayout* block = Form::Column(storageBlock, 2, {26, 4, 0, 0});
    block->addWidget(WideRow(QStringLiteral("LpMemory"),
                             Bind::Choice(Items(new QComboBox, vm.MemoryOptions()), TAREL_PROP(vm, MemoryIndex)), 174));
    auto* formatName = Bind::Text(new QLineEdit, TAREL_PROP(vm, StorageName));
    formatName->setObjectName(QStringLiteral("FormatName"));
    formatName->setMaxLength(16);
    Bind::Follow(
        formatName, vm, [formatName, &vm] { formatName->setPlaceholderText(vm.LabelName()); },
        &LabelPropertiesViewModel::LabelNameChanged);
    block->addWidget(WideRow(QStringLiteral("LpFormatName"), formatName, 174));
    QLabel* stored = Label(QStringLiteral("hint"));
    Bind::Follow(
        stored, vm, [stored, &vm] { stored->setText(vm.StoredPathText()); },
        &LabelPropertiesViewModel::StoredPathTextChanged, &LabelPropertiesViewModel::StorageNameChanged,
        &LabelPropertiesViewModel::LabelNameChanged, &LabelPropertiesViewModel::MemoryIndexChanged);
    block->addWidget(stored);
    block->addWidget(KeyLabel(QStringLiteral("LpStorageHint"), QStringLiteral("hint")));
    Bind::Enabled(storageBlock, TAREL_GET(vm, StorageEnabled));
    layout->addWidget(storageBlock);
    return panel;
}

QWidget* LabelPropertiesView::BuildDimensionsPanel()
{
    LabelPropertiesViewModel& vm = model_;
    QVBoxLayout* layout = nullptr;
    QWidget* panel = Form::Titled(layout, QStringLiteral("LpSectionDimensions"));
    auto* unitBox = UnitCombo(
        vm, [&vm] { return vm.Unit(); }, [&vm](Core::LengthUnit u) { vm.SetUnit(u); }, vm.Units());
    unitBox->setObjectName(QStringLiteral("UnitBox"));
    layout->addWidget(WideRow(QStringLiteral("WizardUnit"), unitBox));
    auto* widthCaption = UnitCaption(QStringLiteral("WizardWidth"), TAREL_GET(vm, UnitSuffix));
    widthCaption->setObjectName(QStringLiteral("WidthCaption"));
    auto* widthField = SetupFields::Length(vm, TAREL_PROP(vm, LabelWidth), 1, 10000);
    widthField->setObjectName(QStringLiteral("WidthField"));
    layout->addWidget(WideRow(widthCaption, widthField));
    auto* heightCaption = UnitCaption(QStringLiteral("WizardHeight"), TAREL_GET(vm, UnitSuffix));
    heightCaption->setObjectName(QStringLiteral("HeightCaption"));
    auto* heightField = SetupFields::Length(vm, TAREL_PROP(vm, LabelHeight), 1, 10000);
    heightField->setObjectName(QStringLiteral("HeightField"));
    layout->addWidget(WideRow(heightCaption, heightField));

    layout->addWidget(Form::Section(QStringLiteral("LpOrientation")));
    auto* orientation = new QHBoxLayout;
    orientation->setSpacing(16);
    auto* group = new QButtonGroup(panel);
    auto* portrait =
        Bind::Check(Captioned(new QRadioButton, QStringLiteral("WizardPortrait")), WhenOn(TAREL_PROP(vm, IsPortrait)));
    portrait->setObjectName(QStringLiteral("Portrait"));
    auto* landscapeButton =
        Bind::Check(Captioned(new QRadioButton, QStringLiteral("WizardLandscape")), WhenOn(TAREL_PROP(vm, Landscape)));
    landscapeButton->setObjectName(QStringLiteral("LandscapeButton"));
    group->addButton(portrait);
    group->addButton(landscapeButton);
    auto* rotatedBox = Bind::Check(Captioned(new QCheckBox, QStringLiteral("WizardRotated")), TAREL_PROP(vm, Rotated));
    rotatedBox->setObjectName(QStringLiteral("RotatedBox"));
    orientation->addWidget(portrait);
    orientation->addWidget(landscapeButton);
    orientation->addWidget(rotatedBox);
    orientation->addStretch();
    layout->addLayout(orientation);

    layout->addWidget(Form::Section(QStringLiteral("WizardMargins")));
    QGridLayout* margins = Form::Grid(nullptr, {}, {.Margins = {0, 2, 0, 2}, .RowGap = 0, .ColumnGap = 6});
    using Margin = decltype(TAREL_PROP(vm, MarginLeft));
    const std::pair<const char*, Margin> sides[] = {
        {"WizardLeft", TAREL_PROP(vm, MarginLeft)},
        {"WizardTop", TAREL_PROP(vm, MarginTop)},
        {"WizardRight", TAREL_PROP(vm, MarginRight)},
        {"WizardBottom", TAREL_PROP(vm, MarginBottom)},
    };
    for (int i = 0; i < 4; ++i) {
        margins->addWidget(KeyLabel(QString::fromLatin1(sides[i].first), QStringLiteral("hint")), 0, i);
        Controls::OptionalDecimalBox* box = SetupFields::Length(vm, sides[i].second, 0, 1e6);
        box->SetShowButtons(false);
        if (i == 0) box->setObjectName(QStringLiteral("MarginLeftField"));
        margins->addWidget(box, 1, i);
        margins->setColumnStretch(i, 1);
    }
    layout->addLayout(margins);
    auto* radiusCaption = UnitCaption(QStringLiteral("LpCornerRadius"), TAREL_GET(vm, UnitSuffix));
    radiusCaption->setObjectName(QStringLiteral("RadiusCaption"));
    QWidget* radius = WideRow(radiusCaption, SetupFields::Length(vm, TAREL_PROP(vm, CornerRadius), 0, 100));
    radius->layout()->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(radius);
    layout->addWidget(KeyLabel(QStringLiteral("LpCornerHint"), QStringLiteral("hint")));
    return panel;
}

QWidget* LabelPropertiesView::BuildPaperPanel()
{
    LabelPropertiesViewModel& vm = model_;
    QVBoxLayout* layout = nullptr;
    QWidget* panel = Form::Titled(layout, QStringLiteral("LpSectionPaper"));
    auto* media = new QHBoxLayout;
    media->setSpacing(16);
    auto* group = new QButtonGroup(panel);
    auto* roll = Bind::Check(Captioned(new QRadioButton, QStringLiteral("LpRoll")), WhenOn(TAREL_PROP(vm, IsRoll)));
    roll->setObjectName(QStringLiteral("Roll"));
    auto* sheet = Bind::Check(Captioned(new QRadioButton, QStringLiteral("LpSheet")), WhenOn(TAREL_PROP(vm, IsSheet)));
    sheet->setObjectName(QStringLiteral("Sheet"));
    group->addButton(roll);
    group->addButton(sheet);
    media->addWidget(roll);
    media->addWidget(sheet);
    media->addStretch();
    layout->addLayout(media);
    auto* sheetBlock = new QWidget;
    sheetBlock->setObjectName(QStringLiteral("SheetBlock"));
    QVBoxLayout* sheetLayout = Form::Column(sheetBlock, 0, {0, 6, 0, 0});
    sheetLayout->addWidget(WideRow(UnitCaption(QStringLiteral("WizardPaperWidth"), TAREL_GET(vm, UnitSuffix)),
                                   SetupFields::Length(vm, TAREL_PROP(vm, PaperWidth), 1, 10000)));
    sheetLayout->addWidget(WideRow(UnitCaption(QStringLiteral("WizardPaperHeight"), TAREL_GET(vm, UnitSuffix)),
                                   SetupFields::Length(vm, TAREL_PROP(vm, PaperHeight), 1, 10000)));
    Bind::Visible(sheetBlock, TAREL_GET(vm, IsSheet));
    layout->addWidget(sheetBlock);
    layout->addWidget(Form::Section(QStringLiteral("LpMedia")));
    layout->addWidget(WideRow(QStringLiteral("LpSensing"),
                              Bind::Choice(Items(new QComboBox, vm.SensingOptions()), TAREL_PROP(vm, SensingIndex))));
    layout->addWidget(WideRow(QStringLiteral("LpMethod"),
                              Bind::Choice(Items(new QComboBox, vm.MethodOptions()), TAREL_PROP(vm, MethodIndex))));
    layout->addWidget(KeyLabel(QStringLiteral("LpMediaHint"), QStringLiteral("hint")));
    return panel;
}

QWidget* LabelPropertiesView::BuildFormatsPanel()
{
    LabelPropertiesViewModel& vm = model_;
    QVBoxLayout* layout = nullptr;
    QWidget* panel = Form::Titled(layout, QStringLiteral("LpSectionFormats"));
    layout->addWidget(KeyLabel(QStringLiteral("LpFormatsHint"), QStringLiteral("hint")));
    layout->addWidget(WideRow(QStringLiteral("WizardColumns"), SetupFields::Columns(vm)));
    layout->addWidget(WideRow(QStringLiteral("WizardRows"), SetupFields::Rows(vm)));
    auto* gapField = SetupFields::Length(vm, TAREL_PROP(vm, HorizontalGap), 0, 1e6);
    gapField->setObjectName(QStringLiteral("GapField"));
    layout->addWidget(WideRow(UnitCaption(QStringLiteral("WizardHGap"), TAREL_GET(vm, UnitSuffix)), gapField));
    layout->addWidget(WideRow(UnitCaption(QStringLiteral("WizardVGap"), TAREL_GET(vm, UnitSuffix)),
                              SetupFields::Length(vm, TAREL_PROP(vm, VerticalGap), 0, 1e6)));
    layout->addWidget(
        WideRow(QStringLiteral("LpStartCorner"),
                Bind::Choice(Items(new QComboBox, vm.StartCornerOptions()), TAREL_PROP(vm, StartCornerIndex))));
    layout->addWidget(
        WideRow(QStringLiteral("LpDirection"),
                Bind::Choice(Items(new QComboBox, vm.DirectionOptions()), TAREL_PROP(vm, DirectionIndex))));
    return panel;
}

QWidget* LabelPropertiesView::BuildStylePanel()
{
    LabelPropertiesViewModel& vm = model_;
    QVBoxLayout* layout = nullptr;
    QWidget* panel = Form::Titled(layout, QStringLiteral("LpSectionStyle"));
    layout->addWidget(Form::Caption(QStringLiteral("LpBackground")));
    auto* swatches = new SwatchList;
    swatches->setObjectName(QStringLiteral("LpSwatches"));
    swatches->setViewMode(QListView::IconMode);
    swatches->setFlow(QListView::LeftToRight);
    swatches->setWrapping(true);
    swatches->setResizeMode(QListView::Adjust);
    swatches->setMovement(QListView::Static);
    swatches->setIconSize(QSize(38, 28));
    swatches->setGridSize(QSize(48, 38));
    swatches->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    swatches->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    swatches->setFixedHeight(48);
    for (const QString& colour : LabelPropertiesViewModel::BackgroundOptions()) {
        auto* item = new QListWidgetItem(SwatchIcon(colour), QString());
        item->setData(Qt::UserRole, colour);
        item->setToolTip(colour);
        swatches->addItem(item);
    }
    Bind::Follow(
        swatches, vm,
        [swatches, &vm] {
            const QSignalBlocker block(swatches);
            const int row = static_cast<int>(LabelPropertiesViewModel::BackgroundOptions().indexOf(vm.Background()));
            swatches->setCurrentRow(row);
            if (row < 0) swatches->clearSelection();
        },
        &LabelPropertiesViewModel::BackgroundChanged);
    connect(swatches, &QListWidget::currentRowChanged, this, [&vm](int row) {
        if (row >= 0) vm.SetBackground(LabelPropertiesViewModel::BackgroundOptions().value(row));
    });
    layout->addWidget(swatches);
    layout->addWidget(KeyLabel(QStringLiteral("LpBackgroundHint"), QStringLiteral("hint")));
    QCheckBox* grid = Bind::Check(Captioned(new QCheckBox, QStringLiteral("LpShowGrid")), TAREL_PROP(vm, ShowGrid));
    layout->addSpacing(10);
    layout->addWidget(grid);
    auto* gridField = SetupFields::Length(vm, TAREL_PROP(vm, GridSpacing), 0.25, 100);
    gridField->setObjectName(QStringLiteral("GridField"));
    QWidget* gridRow = WideRow(UnitCaption(QStringLiteral("LpGridSpacing"), TAREL_GET(vm, UnitSuffix)), gridField);
    Bind::Enabled(gridRow, TAREL_GET(vm, ShowGrid));
    layout->addWidget(gridRow);
    return panel;
}

QWidget* LabelPropertiesView::BuildInfoPanel()
{
    LabelPropertiesViewModel& vm = model_;
    QVBoxLayout* layout = nullptr;
    QWidget* panel = Form::Titled(layout, QStringLiteral("LpSectionInfo"));
    auto* nameBox = Bind::Text(new QLineEdit, TAREL_PROP(vm, LabelName));
    nameBox->setObjectName(QStringLiteral("NameBox"));
    layout->addWidget(WideRow(QStringLiteral("LpName"), nameBox));
    layout->addWidget(WideRow(QStringLiteral("LpAuthor"), Bind::Text(new QLineEdit, TAREL_PROP(vm, Author))));
    QLabel* description = Form::Caption(QStringLiteral("LpDescription"));
    description->setContentsMargins(0, 6, 0, 2);
    layout->addWidget(description);
    auto* descriptionBox = new QPlainTextEdit;
    descriptionBox->setObjectName(QStringLiteral("DescriptionBox"));
    descriptionBox->setMinimumHeight(90);
    descriptionBox->setMaximumHeight(120);
    Bind::Follow(
        descriptionBox, vm,
        [descriptionBox, &vm] {
            if (descriptionBox->toPlainText() == vm.Description()) return;
            const QSignalBlocker block(descriptionBox);
            descriptionBox->setPlainText(vm.Description());
        },
        &LabelPropertiesViewModel::DescriptionChanged);
    connect(descriptionBox, &QPlainTextEdit::textChanged, this,
            [descriptionBox, &vm] { vm.SetDescription(descriptionBox->toPlainText()); });
    layout->addWidget(descriptionBox);
    auto* createdLabel = Label(QStringLiteral("label"));
    createdLabel->setObjectName(QStringLiteral("CreatedLabel"));
    createdLabel->setText(vm.CreatedText());
    QWidget* created = WideRow(QStringLiteral("LpCreated"), createdLabel);
    created->layout()->setContentsMargins(0, 10, 0, 0);
    layout->addWidget(created);
    QLabel* modified = Label(QStringLiteral("label"));
    modified->setText(vm.ModifiedText());
    layout->addWidget(WideRow(QStringLiteral("LpModified"), modified));
    return panel;
}

LabelPropertiesWindow::LabelPropertiesWindow(LabelPropertiesViewModel& model, QWidget* owner)
    : ScreenWindow(new LabelPropertiesView(model), {IconKey::IconLabel, {900, 580}, {760, 500}}, owner)
{
    SetTitle(QStringLiteral("LpTitle"));
    CloseOn(&model, &LabelPropertiesViewModel::CloseRequested);
}

}  // namespace TarelBarcode::UI::Views
