#include "ui/views/labelsetup/LabelPropertiesView.h"

#include "app/localization/Texts.h"
#include "ui/assets/Icons.h"
#include "ui/controls/LabelPreview.h"
#include "ui/styles/Skins.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/labelsetup/SetupLengths.h"
#include "ui/views/data/DataWizardForm.h"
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
#LpBottom { background: @TarelSurfaceBrush; border-top: 1px solid @TarelLineBrush; }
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

QWidget* Panel(QVBoxLayout*& layout)
{
    auto* panel = new QWidget;
    layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return panel;
}

// A field row with the 200 px label column of this screen.
QWidget* WideRow(QWidget* label, QWidget* field, int labelWidth = 200)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 3, 0, 3);
    layout->setSpacing(0);
    label->setFixedWidth(labelWidth);
    if (auto* text = qobject_cast<QLabel*>(label)) {
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        text->setWordWrap(true);
    }
    layout->addWidget(label);
    layout->addWidget(field, 1);
    return row;
}

QWidget* WideRow(const QString& key, QWidget* field, int labelWidth = 200)
{
    return WideRow(KeyLabel(key, QStringLiteral("label")), field, labelWidth);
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

QComboBox* UnitCombo(ViewModels::ObservableObject& vm, std::function<Core::LengthUnit()> get,
                     std::function<void(Core::LengthUnit)> set, const std::vector<Core::LengthUnit>& units)
{
    auto* box = new QComboBox;
    auto fill = [box, get, units] {
        QStringList names;
        for (Core::LengthUnit unit : units) names << ViewModels::WizardConverters::UnitName(unit);
        SetItems(box, names, static_cast<int>(std::find(units.begin(), units.end(), get()) - units.begin()));
    };
    Follow(vm, {"Unit"}, box, fill);
    QObject::connect(&Texts::Current(), &Texts::PropertyChanged, box, fill);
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
    ApplyScreenStyle(this, QString::fromLatin1(kPropertiesStyle));
    LabelPropertiesViewModel& vm = model_;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);

    auto* navigation = new QFrame;
    navigation->setObjectName(QStringLiteral("LpNavigation"));
    navigation->setFixedWidth(170);
    auto* navLayout = new QVBoxLayout(navigation);
    navLayout->setContentsMargins(0, 8, 1, 8);
    Navigation = new QListWidget;
    Navigation->setObjectName(QStringLiteral("LpNavList"));
    Navigation->addItems(vm.Sections());
    Navigation->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Follow(vm, {"SectionIndex"}, Navigation, [this, &vm] {
        const QSignalBlocker block(Navigation);
        Navigation->setCurrentRow(vm.SectionIndex());
    });
    connect(Navigation, &QListWidget::currentRowChanged, this, [&vm](int row) {
        if (row >= 0) vm.SetSectionIndex(row);
    });
    navLayout->addWidget(Navigation);
    middle->addWidget(navigation);

    auto* sections = new QWidget;
    auto* sectionsLayout = new QVBoxLayout(sections);
    sectionsLayout->setContentsMargins(20, 8, 20, 16);
    sectionsLayout->setSpacing(0);
    Panels = {BuildPrinterPanel(), BuildDimensionsPanel(), BuildPaperPanel(),
              BuildFormatsPanel(), BuildStylePanel(),      BuildInfoPanel()};
    for (int i = 0; i < Panels.size(); ++i) {
        sectionsLayout->addWidget(Panels[i]);
        BindVisible(Panels[i], vm, {"SectionIndex"}, [&vm, i] { return vm.SectionIndex() == i; });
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
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(12, 12, 12, 12);
    paneLayout->setSpacing(0);
    QLabel* previewTitle = KeyLabel(QStringLiteral("LpPreview"), QStringLiteral("section"));
    previewTitle->setContentsMargins(0, 0, 0, 6);
    paneLayout->addWidget(previewTitle);
    Preview = new Controls::LabelPreview;
    Preview->setMinimumHeight(120);
    Preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Follow(vm, {"Preview"}, Preview, [this, &vm] { Preview->SetModel(vm.Preview()); });
    paneLayout->addWidget(Preview, 1);
    PreviewText = Label(QStringLiteral("hint"));
    PreviewText->setContentsMargins(0, 8, 0, 0);
    PreviewText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    Follow(vm, {"PreviewText"}, PreviewText, [this, &vm] { PreviewText->setText(vm.PreviewText()); });
    paneLayout->addWidget(PreviewText);
    middle->addWidget(pane);
    root->addLayout(middle, 1);

    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("LpBottom"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 10, 16, 10);
    barLayout->setSpacing(8);
    barLayout->addStretch();
    CancelButton = CommandButton(vm.CancelCommand(), QStringLiteral("Cancel"), IconKey::IconCancel);
    OkButton = CommandButton(vm.AcceptCommand(), QStringLiteral("LpAccept"), IconKey::IconCheck);
    Styles::AddStyleClass(OkButton, QStringLiteral("accent"));
    for (QPushButton* b : {CancelButton, OkButton}) {
        b->setMinimumWidth(90);
        barLayout->addWidget(b);
    }
    root->addWidget(bar);
}

QDoubleSpinBox* LabelPropertiesView::LengthField(const char* name, std::function<std::optional<double>()> get,
                                                 std::function<void(std::optional<double>)> set, double minimum,
                                                 double maximum)
{
    return SetupFields::Length(model_, LengthFields, name, std::move(get), std::move(set), minimum, maximum);
}

QWidget* LabelPropertiesView::BuildPrinterPanel()
{
    LabelPropertiesViewModel& vm = model_;
    QVBoxLayout* layout = nullptr;
    QWidget* panel = Panel(layout);
    layout->addWidget(KeyLabel(QStringLiteral("LpSectionPrinter"), QStringLiteral("section")));
    auto* printerRow = new QHBoxLayout;
    printerRow->setSpacing(8);
    PrinterBox = SetupFields::Printers(vm);
    printerRow->addWidget(PrinterBox, 1);
    printerRow->addWidget(
        CommandButton(vm.ManagePrintersCommand(), QStringLiteral("LpPrinterProperties"), IconKey::IconSettings));
    layout->addLayout(printerRow);
    QLabel* details = Label(QStringLiteral("hint"));
    Follow(vm, {"PrinterDetails", "Printer"}, details, [details, &vm] { details->setText(vm.PrinterDetails()); });
    layout->addWidget(details);

    layout->addWidget(KeyLabel(QStringLiteral("LpPrinting"), QStringLiteral("section")));
    Speed = NumberBox(
        vm, "Speed", [&vm] { return vm.Speed(); }, [&vm](std::optional<double> v) { vm.SetSpeed(v); }, 1, 14);
    BindEnabled(Speed, vm, {"UseSpeed"}, [&vm] { return vm.UseSpeed(); });
    layout->addWidget(WideRow(CheckBox(
                                  vm, QStringLiteral("PrintSpeed"), "UseSpeed", [&vm] { return vm.UseSpeed(); },
                                  [&vm](bool v) { vm.SetUseSpeed(v); }),
                              Speed));
    Darkness = NumberBox(
        vm, "Darkness", [&vm] { return vm.Darkness(); }, [&vm](std::optional<double> v) { vm.SetDarkness(v); }, 0, 30);
    BindEnabled(Darkness, vm, {"UseDarkness"}, [&vm] { return vm.UseDarkness(); });
    layout->addWidget(WideRow(CheckBox(
                                  vm, QStringLiteral("PrintDarkness"), "UseDarkness",
                                  [&vm] { return vm.UseDarkness(); }, [&vm](bool v) { vm.SetUseDarkness(v); }),
                              Darkness));

    layout->addWidget(KeyLabel(QStringLiteral("LpStorage"), QStringLiteral("section")));
    layout->addWidget(CheckBox(
        vm, QStringLiteral("LpStorageEnable"), "StorageEnabled", [&vm] { return vm.StorageEnabled(); },
        [&vm](bool v) { vm.SetStorageEnabled(v); }));
    StorageBlock = new QWidget;
    auto* block = new QVBoxLayout(StorageBlock);
    block->setContentsMargins(26, 4, 0, 0);
    block->setSpacing(2);
    block->addWidget(WideRow(QStringLiteral("LpMemory"),
                             IndexCombo(
                                 vm, vm.MemoryOptions(), "MemoryIndex", [&vm] { return vm.MemoryIndex(); },
                                 [&vm](int i) { vm.SetMemoryIndex(i); }),
                             174));
    FormatName = LineEdit(
        vm, "StorageName", [&vm] { return vm.StorageName(); }, [&vm](const QString& v) { vm.SetStorageName(v); });
    FormatName->setMaxLength(16);
    Follow(vm, {"LabelName"}, FormatName, [this, &vm] { FormatName->setPlaceholderText(vm.LabelName()); });
    block->addWidget(WideRow(QStringLiteral("LpFormatName"), FormatName, 174));
    QLabel* stored = Label(QStringLiteral("hint"));
    Follow(vm, {"StoredPathText", "StorageName", "LabelName", "MemoryIndex"}, stored,
           [stored, &vm] { stored->setText(vm.StoredPathText()); });
    block->addWidget(stored);
    block->addWidget(KeyLabel(QStringLiteral("LpStorageHint"), QStringLiteral("hint")));
    BindEnabled(StorageBlock, vm, {"StorageEnabled"}, [&vm] { return vm.StorageEnabled(); });
    layout->addWidget(StorageBlock);
    return panel;
}

QWidget* LabelPropertiesView::BuildDimensionsPanel()
{
    LabelPropertiesViewModel& vm = model_;
    QVBoxLayout* layout = nullptr;
    QWidget* panel = Panel(layout);
    layout->addWidget(KeyLabel(QStringLiteral("LpSectionDimensions"), QStringLiteral("section")));
    UnitBox = UnitCombo(
        vm, [&vm] { return vm.Unit(); }, [&vm](Core::LengthUnit u) { vm.SetUnit(u); }, vm.Units());
    layout->addWidget(WideRow(QStringLiteral("WizardUnit"), UnitBox));
    auto suffix = [&vm] { return vm.UnitSuffix(); };
    WidthCaption = UnitCaption(vm, QStringLiteral("WizardWidth"), "UnitSuffix", suffix);
    WidthField = LengthField(
        "LabelWidth", [&vm] { return vm.LabelWidth(); }, [&vm](auto v) { vm.SetLabelWidth(v); }, 1, 10000);
    layout->addWidget(WideRow(WidthCaption, WidthField));
    HeightCaption = UnitCaption(vm, QStringLiteral("WizardHeight"), "UnitSuffix", suffix);
    layout->addWidget(WideRow(
        HeightCaption,
        LengthField(
            "LabelHeight", [&vm] { return vm.LabelHeight(); }, [&vm](auto v) { vm.SetLabelHeight(v); }, 1, 10000)));

    layout->addWidget(KeyLabel(QStringLiteral("LpOrientation"), QStringLiteral("section")));
    auto* orientation = new QHBoxLayout;
    orientation->setSpacing(16);
    auto* group = new QButtonGroup(panel);
    Portrait = RadioButton(
        vm, QStringLiteral("WizardPortrait"), "IsPortrait", [&vm] { return vm.IsPortrait(); },
        [&vm](bool) { vm.SetIsPortrait(true); });
    LandscapeButton = RadioButton(
        vm, QStringLiteral("WizardLandscape"), "Landscape", [&vm] { return vm.Landscape(); },
        [&vm](bool) { vm.SetLandscape(true); });
    group->addButton(Portrait);
    group->addButton(LandscapeButton);
    RotatedBox = CheckBox(
        vm, QStringLiteral("WizardRotated"), "Rotated", [&vm] { return vm.Rotated(); },
        [&vm](bool v) { vm.SetRotated(v); });
    orientation->addWidget(Portrait);
    orientation->addWidget(LandscapeButton);
    orientation->addWidget(RotatedBox);
    orientation->addStretch();
    layout->addLayout(orientation);

    layout->addWidget(KeyLabel(QStringLiteral("WizardMargins"), QStringLiteral("section")));
    auto* margins = new QGridLayout;
    margins->setContentsMargins(0, 2, 0, 2);
    margins->setHorizontalSpacing(6);
    margins->setVerticalSpacing(0);
    struct Side {
        const char* key;
        const char* name;
        std::function<std::optional<double>()> get;
        std::function<void(std::optional<double>)> set;
    };
    const Side sides[] = {
        {"WizardLeft", "MarginLeft", [&vm] { return vm.MarginLeft(); }, [&vm](auto v) { vm.SetMarginLeft(v); }},
        {"WizardTop", "MarginTop", [&vm] { return vm.MarginTop(); }, [&vm](auto v) { vm.SetMarginTop(v); }},
        {"WizardRight", "MarginRight", [&vm] { return vm.MarginRight(); }, [&vm](auto v) { vm.SetMarginRight(v); }},
        {"WizardBottom", "MarginBottom", [&vm] { return vm.MarginBottom(); }, [&vm](auto v) { vm.SetMarginBottom(v); }},
    };
    for (int i = 0; i < 4; ++i) {
        margins->addWidget(KeyLabel(QString::fromLatin1(sides[i].key), QStringLiteral("hint")), 0, i);
        QDoubleSpinBox* box = LengthField(sides[i].name, sides[i].get, sides[i].set, 0, 1e6);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        if (i == 0) MarginLeftField = box;
        margins->addWidget(box, 1, i);
        margins->setColumnStretch(i, 1);
    }
    layout->addLayout(margins);
    RadiusCaption = UnitCaption(vm, QStringLiteral("LpCornerRadius"), "UnitSuffix", suffix);
    QWidget* radius = WideRow(
        RadiusCaption,
        LengthField(
            "CornerRadius", [&vm] { return vm.CornerRadius(); }, [&vm](auto v) { vm.SetCornerRadius(v); }, 0, 100));
    radius->layout()->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(radius);
    layout->addWidget(KeyLabel(QStringLiteral("LpCornerHint"), QStringLiteral("hint")));
    return panel;
}

QWidget* LabelPropertiesView::BuildPaperPanel()
{
    LabelPropertiesViewModel& vm = model_;
    QVBoxLayout* layout = nullptr;
    QWidget* panel = Panel(layout);
    layout->addWidget(KeyLabel(QStringLiteral("LpSectionPaper"), QStringLiteral("section")));
    auto* media = new QHBoxLayout;
    media->setSpacing(16);
    auto* group = new QButtonGroup(panel);
    Roll = RadioButton(
        vm, QStringLiteral("LpRoll"), "IsRoll", [&vm] { return vm.IsRoll(); }, [&vm](bool) { vm.SetIsRoll(true); });
    Sheet = RadioButton(
        vm, QStringLiteral("LpSheet"), "IsSheet", [&vm] { return vm.IsSheet(); }, [&vm](bool) { vm.SetIsSheet(true); });
    group->addButton(Roll);
    group->addButton(Sheet);
    media->addWidget(Roll);
    media->addWidget(Sheet);
    media->addStretch();
    layout->addLayout(media);
    SheetBlock = new QWidget;
    auto* sheet = new QVBoxLayout(SheetBlock);
    sheet->setContentsMargins(0, 6, 0, 0);
    sheet->setSpacing(0);
    auto suffix = [&vm] { return vm.UnitSuffix(); };
    sheet->addWidget(WideRow(
        UnitCaption(vm, QStringLiteral("WizardPaperWidth"), "UnitSuffix", suffix),
        LengthField(
            "PaperWidth", [&vm] { return vm.PaperWidth(); }, [&vm](auto v) { vm.SetPaperWidth(v); }, 1, 10000)));
    sheet->addWidget(WideRow(
        UnitCaption(vm, QStringLiteral("WizardPaperHeight"), "UnitSuffix", suffix),
        LengthField(
            "PaperHeight", [&vm] { return vm.PaperHeight(); }, [&vm](auto v) { vm.SetPaperHeight(v); }, 1, 10000)));
    BindVisible(SheetBlock, vm, {"IsSheet"}, [&vm] { return vm.IsSheet(); });
    layout->addWidget(SheetBlock);
    layout->addWidget(KeyLabel(QStringLiteral("LpMedia"), QStringLiteral("section")));
    layout->addWidget(WideRow(QStringLiteral("LpSensing"),
                              IndexCombo(
                                  vm, vm.SensingOptions(), "SensingIndex", [&vm] { return vm.SensingIndex(); },
                                  [&vm](int i) { vm.SetSensingIndex(i); })));
    layout->addWidget(WideRow(QStringLiteral("LpMethod"),
                              IndexCombo(
                                  vm, vm.MethodOptions(), "MethodIndex", [&vm] { return vm.MethodIndex(); },
                                  [&vm](int i) { vm.SetMethodIndex(i); })));
    layout->addWidget(KeyLabel(QStringLiteral("LpMediaHint"), QStringLiteral("hint")));
    return panel;
}

QWidget* LabelPropertiesView::BuildFormatsPanel()
{
    LabelPropertiesViewModel& vm = model_;
    QVBoxLayout* layout = nullptr;
    QWidget* panel = Panel(layout);
    layout->addWidget(KeyLabel(QStringLiteral("LpSectionFormats"), QStringLiteral("section")));
    layout->addWidget(KeyLabel(QStringLiteral("LpFormatsHint"), QStringLiteral("hint")));
    ColumnsField = NumberBox(
        vm, "Columns", [&vm] { return std::optional<double>(vm.Columns()); },
        [&vm](std::optional<double> v) {
            if (v) vm.SetColumns(static_cast<int>(*v));
        },
        1, 20);
    layout->addWidget(WideRow(QStringLiteral("WizardColumns"), ColumnsField));
    RowsField = NumberBox(
        vm, "Rows", [&vm] { return std::optional<double>(vm.Rows()); },
        [&vm](std::optional<double> v) {
            if (v) vm.SetRows(static_cast<int>(*v));
        },
        1, 50);
    layout->addWidget(WideRow(QStringLiteral("WizardRows"), RowsField));
    auto suffix = [&vm] { return vm.UnitSuffix(); };
    GapField = LengthField(
        "HorizontalGap", [&vm] { return vm.HorizontalGap(); }, [&vm](auto v) { vm.SetHorizontalGap(v); }, 0, 1e6);
    layout->addWidget(WideRow(UnitCaption(vm, QStringLiteral("WizardHGap"), "UnitSuffix", suffix), GapField));
    layout->addWidget(WideRow(
        UnitCaption(vm, QStringLiteral("WizardVGap"), "UnitSuffix", suffix),
        LengthField(
            "VerticalGap", [&vm] { return vm.VerticalGap(); }, [&vm](auto v) { vm.SetVerticalGap(v); }, 0, 1e6)));
    layout->addWidget(
        WideRow(QStringLiteral("LpStartCorner"),
                IndexCombo(
                    vm, vm.StartCornerOptions(), "StartCornerIndex", [&vm] { return vm.StartCornerIndex(); },
                    [&vm](int i) { vm.SetStartCornerIndex(i); })));
    layout->addWidget(WideRow(QStringLiteral("LpDirection"),
                              IndexCombo(
                                  vm, vm.DirectionOptions(), "DirectionIndex", [&vm] { return vm.DirectionIndex(); },
                                  [&vm](int i) { vm.SetDirectionIndex(i); })));
    return panel;
}

QWidget* LabelPropertiesView::BuildStylePanel()
{
    LabelPropertiesViewModel& vm = model_;
    QVBoxLayout* layout = nullptr;
    QWidget* panel = Panel(layout);
    layout->addWidget(KeyLabel(QStringLiteral("LpSectionStyle"), QStringLiteral("section")));
    layout->addWidget(KeyLabel(QStringLiteral("LpBackground"), QStringLiteral("label")));
    Swatches = new SwatchList;
    Swatches->setObjectName(QStringLiteral("LpSwatches"));
    Swatches->setViewMode(QListView::IconMode);
    Swatches->setFlow(QListView::LeftToRight);
    Swatches->setWrapping(true);
    Swatches->setResizeMode(QListView::Adjust);
    Swatches->setMovement(QListView::Static);
    Swatches->setIconSize(QSize(38, 28));
    Swatches->setGridSize(QSize(48, 38));
    Swatches->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Swatches->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Swatches->setFixedHeight(48);
    for (const QString& colour : LabelPropertiesViewModel::BackgroundOptions()) {
        auto* item = new QListWidgetItem(SwatchIcon(colour), QString());
        item->setData(Qt::UserRole, colour);
        item->setToolTip(colour);
        Swatches->addItem(item);
    }
    Follow(vm, {"Background"}, Swatches, [this, &vm] {
        const QSignalBlocker block(Swatches);
        const int row = static_cast<int>(LabelPropertiesViewModel::BackgroundOptions().indexOf(vm.Background()));
        Swatches->setCurrentRow(row);
        if (row < 0) Swatches->clearSelection();
    });
    connect(Swatches, &QListWidget::currentRowChanged, this, [&vm](int row) {
        if (row >= 0) vm.SetBackground(LabelPropertiesViewModel::BackgroundOptions().value(row));
    });
    layout->addWidget(Swatches);
    layout->addWidget(KeyLabel(QStringLiteral("LpBackgroundHint"), QStringLiteral("hint")));
    QCheckBox* grid = CheckBox(
        vm, QStringLiteral("LpShowGrid"), "ShowGrid", [&vm] { return vm.ShowGrid(); },
        [&vm](bool v) { vm.SetShowGrid(v); });
    layout->addSpacing(10);
    layout->addWidget(grid);
    GridField = LengthField(
        "GridSpacing", [&vm] { return vm.GridSpacing(); }, [&vm](auto v) { vm.SetGridSpacing(v); }, 0.25, 100);
    QWidget* gridRow = WideRow(
        UnitCaption(vm, QStringLiteral("LpGridSpacing"), "UnitSuffix", [&vm] { return vm.UnitSuffix(); }), GridField);
    BindEnabled(gridRow, vm, {"ShowGrid"}, [&vm] { return vm.ShowGrid(); });
    layout->addWidget(gridRow);
    return panel;
}

QWidget* LabelPropertiesView::BuildInfoPanel()
{
    LabelPropertiesViewModel& vm = model_;
    QVBoxLayout* layout = nullptr;
    QWidget* panel = Panel(layout);
    layout->addWidget(KeyLabel(QStringLiteral("LpSectionInfo"), QStringLiteral("section")));
    NameBox = LineEdit(
        vm, "LabelName", [&vm] { return vm.LabelName(); }, [&vm](const QString& v) { vm.SetLabelName(v); });
    layout->addWidget(WideRow(QStringLiteral("LpName"), NameBox));
    layout->addWidget(
        WideRow(QStringLiteral("LpAuthor"),
                LineEdit(
                    vm, "Author", [&vm] { return vm.Author(); }, [&vm](const QString& v) { vm.SetAuthor(v); })));
    QLabel* description = KeyLabel(QStringLiteral("LpDescription"), QStringLiteral("label"));
    description->setContentsMargins(0, 6, 0, 2);
    layout->addWidget(description);
    DescriptionBox = new QPlainTextEdit;
    DescriptionBox->setMinimumHeight(90);
    DescriptionBox->setMaximumHeight(120);
    Follow(vm, {"Description"}, DescriptionBox, [this, &vm] {
        if (DescriptionBox->toPlainText() == vm.Description()) return;
        const QSignalBlocker block(DescriptionBox);
        DescriptionBox->setPlainText(vm.Description());
    });
    connect(DescriptionBox, &QPlainTextEdit::textChanged, this,
            [this, &vm] { vm.SetDescription(DescriptionBox->toPlainText()); });
    layout->addWidget(DescriptionBox);
    CreatedLabel = Label(QStringLiteral("label"));
    CreatedLabel->setText(vm.CreatedText());
    QWidget* created = WideRow(QStringLiteral("LpCreated"), CreatedLabel);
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
