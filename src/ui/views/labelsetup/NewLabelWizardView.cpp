#include "ui/views/labelsetup/NewLabelWizardView.h"

#include "app/localization/Texts.h"
#include "ui/assets/Icons.h"
#include "ui/styles/Skins.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/labelsetup/SetupLengths.h"
#include "ui/views/data/DataWizardForm.h"
#include "ui/views/labelsetup/LabelSetupFields.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;
using Localization::Texts;
using ViewModels::NewLabelWizardViewModel;
using namespace Form;

namespace {

const char* const kNewLabelStyle = R"(
#NewLabelView { background: @TarelPanelBrush; }
#NlHeader { background: @TarelSurfaceBrush; border-bottom: 1px solid @TarelLineBrush; }
#NlBottom { background: @TarelSurfaceBrush; border-top: 1px solid @TarelLineBrush; }
#NlStepTitle { font-size: 14px; font-weight: 600; }
#NlStepHint { font-size: 12px; color: @TarelMutedBrush; }
#NlCounter { font-size: 11.5px; color: @TarelMutedBrush; }
QLabel[class~="choiceHint"] { font-size: 11.5px; color: @TarelMutedBrush; margin: 0px 0px 8px 28px; }
QLabel#NlNoPrinter { font-size: 12px; color: #B7791F; }
QLabel#NlDetails, QLabel#NlOrientationHint { font-size: 12px; color: @TarelMutedBrush; }
QToolButton[class~="orientation"] { background: @TarelWindowBrush; border: 1px solid @TarelLineBrush; border-radius: 4px; }
QToolButton[class~="orientation"]:checked { background: @TarelSelectedBrush; border: 2px solid @TarelCyanBrush; }
QLabel[class~="summary"] { font-size: 12.5px; font-weight: 600; }
)";

QIcon OrientationIcon(double width, double height)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(60, 28) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outline((60 - width) / 2, (28 - height) / 2, width, height);
    painter.setPen(QPen(Styles::Skins::Resource(QStringLiteral("TarelInkBrush")), 1.5));
    painter.drawRoundedRect(outline, 2, 2);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.drawText(outline, Qt::AlignCenter, QStringLiteral("A"));
    return QIcon(pixmap);
}

QComboBox* UnitList(NewLabelWizardViewModel& vm)
{
    auto* box = new QComboBox;
    auto fill = [box, &vm] {
        QStringList names;
        for (Core::LengthUnit unit : vm.Units()) names << ViewModels::WizardConverters::UnitName(unit);
        SetItems(box, names,
                 static_cast<int>(std::find(vm.Units().begin(), vm.Units().end(), vm.Unit()) - vm.Units().begin()));
    };
    Follow(vm, {"Unit"}, box, fill);
    QObject::connect(&Texts::Current(), &Texts::PropertyChanged, box, fill);
    QObject::connect(box, &QComboBox::activated, box, [&vm](int i) {
        if (i >= 0 && i < static_cast<int>(vm.Units().size())) vm.SetUnit(vm.Units()[static_cast<size_t>(i)]);
    });
    return box;
}

QWidget* VStack(QVBoxLayout*& layout, int spacing)
{
    auto* widget = new QWidget;
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

}  // namespace

void LabelSketch::Set(double paperWidth, double paperHeight, bool rotated)
{
    width_ = paperWidth;
    height_ = paperHeight;
    rotated_ = rotated;
    update();
}

QRectF LabelSketch::PaperRect() const
{
    return QRectF((width() - width_) / 2.0, (height() - height_) / 2.0, width_, height_);
}

void LabelSketch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Styles::Skins::Resource(QStringLiteral("TarelSurfaceBrush")));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
    if (width_ <= 0 || height_ <= 0) return;
    const QRectF paper = PaperRect();
    // A soft shadow 4 px below the paper.
    for (int i = 6; i > 0; --i) {
        painter.setBrush(QColor(0, 0, 0, 6));
        painter.drawRoundedRect(paper.translated(0, 4).adjusted(-i, -i, i, i), 4 + i, 4 + i);
    }
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0x20, 0x24, 0x2C), 2));
    painter.drawRoundedRect(paper, 4, 4);
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x20, 0x24, 0x2C));
    painter.translate(paper.center());
    painter.rotate(ViewModels::WizardConverters::RotatedAngle(rotated_));
    painter.drawText(QRectF(-50, -12, 100, 24), Qt::AlignCenter, QStringLiteral("ABC"));
}

NewLabelView::NewLabelView(NewLabelWizardViewModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    // Enter in a field neither advances nor finishes.
    ScreenKeys::On(
        this, [m = &model_] { m->CancelCommand()->Execute(); }, [] {});
    setObjectName(QStringLiteral("NewLabelView"));
    setAttribute(Qt::WA_StyledBackground);
    ApplyScreenStyle(this, QString::fromLatin1(kNewLabelStyle));
    NewLabelWizardViewModel& vm = model_;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("NlHeader"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(18, 12, 18, 12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    StepTitle = new QLabel;
    StepTitle->setObjectName(QStringLiteral("NlStepTitle"));
    StepHint = new QLabel;
    StepHint->setObjectName(QStringLiteral("NlStepHint"));
    StepHint->setWordWrap(true);
    titles->addWidget(StepTitle);
    titles->addWidget(StepHint);
    headerLayout->addLayout(titles, 1);
    Counter = new QLabel;
    Counter->setObjectName(QStringLiteral("NlCounter"));
    headerLayout->addWidget(Counter, 0, Qt::AlignTop);
    auto showHeader = [this, &vm] {
        StepTitle->setText(vm.StepTitle());
        StepHint->setText(vm.StepHint());
        Counter->setText(Texts::Current()[QStringLiteral("WizardStep")] + QStringLiteral(" ")
                         + ViewModels::WizardConverters::StepNumber(vm.Step()) + QStringLiteral(" / 5"));
    };
    Follow(vm, {"Step", "StepTitle", "StepHint"}, header, showHeader);
    connect(&Texts::Current(), &Texts::PropertyChanged, header, showHeader);
    root->addWidget(header);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    Steps = new QStackedWidget;
    Steps->setContentsMargins(20, 14, 16, 14);
    Steps->addWidget(BuildPrinterStep());
    Steps->addWidget(BuildPaperStep());
    Steps->addWidget(BuildOrientationStep());
    Steps->addWidget(BuildSizeStep());
    Steps->addWidget(BuildSummaryStep());
    Follow(vm, {"Step"}, Steps, [this, &vm] { Steps->setCurrentIndex(vm.Step()); });
    middle->addWidget(Steps, 1);
    Sketch = new LabelSketch;
    Sketch->setFixedWidth(200);
    Follow(vm, {"PreviewWidth", "PreviewHeight", "Rotated"}, Sketch,
           [this, &vm] { Sketch->Set(vm.PreviewWidth(), vm.PreviewHeight(), vm.Rotated()); });
    auto* sketchHolder = new QVBoxLayout;
    sketchHolder->setContentsMargins(0, 16, 16, 16);
    sketchHolder->addWidget(Sketch);
    middle->addLayout(sketchHolder);
    root->addLayout(middle, 1);

    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("NlBottom"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 10, 16, 10);
    barLayout->setSpacing(8);
    barLayout->addStretch();
    CancelButton = CommandButton(vm.CancelCommand(), QStringLiteral("Cancel"), IconKey::IconCancel);
    BackButton = CommandButton(vm.BackCommand(), QStringLiteral("WizardBack"), IconKey::IconArrowLeft);
    NextButton = CommandButton(vm.NextCommand(), QStringLiteral("WizardNext"), IconKey::IconArrowRight);
    FinishButton = CommandButton(vm.FinishCommand(), QStringLiteral("WizardFinish"), IconKey::IconCheck);
    Styles::AddStyleClass(FinishButton, QStringLiteral("accent"));
    for (QPushButton* b : {CancelButton, BackButton, NextButton, FinishButton}) {
        b->setMinimumWidth(90);
        barLayout->addWidget(b);
    }
    root->addWidget(bar);
}

QDoubleSpinBox* NewLabelView::LengthField(const char* name, std::function<std::optional<double>()> get,
                                          std::function<void(std::optional<double>)> set, double minimum,
                                          double maximum)
{
    return SetupFields::Length(model_, LengthFields, name, std::move(get), std::move(set), minimum, maximum);
}

QWidget* NewLabelView::BuildPrinterStep()
{
    NewLabelWizardViewModel& vm = model_;
    QVBoxLayout* layout = nullptr;
    QWidget* step = VStack(layout, 10);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    PrinterBox = SetupFields::Printers(vm);
    row->addWidget(PrinterBox, 1);
    row->addWidget(
        CommandButton(vm.ManagePrintersCommand(), QStringLiteral("PrintersTitleEllipsis"), IconKey::IconPrinters));
    layout->addLayout(row);
    QLabel* details = new QLabel;
    details->setObjectName(QStringLiteral("NlDetails"));
    Follow(vm, {"PrinterDetails", "Printer"}, details, [details, &vm] { details->setText(vm.PrinterDetails()); });
    layout->addWidget(details);
    NoPrinterHint = KeyLabel(QStringLiteral("WizardNoPrinterHint"), QString());
    NoPrinterHint->setObjectName(QStringLiteral("NlNoPrinter"));
    NoPrinterHint->setWordWrap(true);
    BindVisible(NoPrinterHint, vm, {"HasPrinters", "Printers"}, [&vm] { return !vm.HasPrinters(); });
    layout->addWidget(NoPrinterHint);
    layout->addStretch();
    return step;
}

QWidget* NewLabelView::BuildPaperStep()
{
    NewLabelWizardViewModel& vm = model_;
    QVBoxLayout* layout = nullptr;
    QWidget* step = VStack(layout, 0);
    auto* group = new QButtonGroup(step);
    Roll = RadioButton(
        vm, QStringLiteral("WizardRoll"), "IsRoll", [&vm] { return vm.IsRoll(); }, [&vm](bool) { vm.SetIsRoll(true); });
    Sheet = RadioButton(
        vm, QStringLiteral("WizardSheet"), "IsSheet", [&vm] { return vm.IsSheet(); },
        [&vm](bool) { vm.SetIsSheet(true); });
    Predefined = RadioButton(
        vm, QStringLiteral("WizardPredefined"), "IsPredefined", [&vm] { return vm.IsPredefined(); },
        [&vm](bool) { vm.SetIsPredefined(true); });
    for (QRadioButton* b : {Roll, Sheet, Predefined}) group->addButton(b);
    auto hint = [](const char* key) {
        QLabel* label = KeyLabel(QString::fromLatin1(key), QStringLiteral("choiceHint"));
        label->setWordWrap(true);
        return label;
    };
    layout->addWidget(Roll);
    layout->addWidget(hint("WizardRollHint"));
    layout->addWidget(Sheet);
    layout->addWidget(hint("WizardSheetHint"));
    SheetBlock = new QWidget;
    auto* grid = new QGridLayout(SheetBlock);
    grid->setContentsMargins(0, 0, 0, 8);
    grid->setVerticalSpacing(6);
    grid->setHorizontalSpacing(0);
    grid->setColumnMinimumWidth(0, 28);
    grid->setColumnMinimumWidth(1, 110);
    PaperUnit = UnitList(vm);
    grid->addWidget(KeyLabel(QStringLiteral("WizardUnit"), QStringLiteral("label")), 0, 1);
    grid->addWidget(PaperUnit, 0, 2);
    grid->addWidget(KeyLabel(QStringLiteral("WizardPaperWidth"), QStringLiteral("label")), 1, 1);
    grid->addWidget(
        LengthField(
            "PaperWidth", [&vm] { return vm.PaperWidth(); }, [&vm](auto v) { vm.SetPaperWidth(v); }, 1, 2000),
        1, 2);
    grid->addWidget(KeyLabel(QStringLiteral("WizardPaperHeight"), QStringLiteral("label")), 2, 1);
    grid->addWidget(
        LengthField(
            "PaperHeight", [&vm] { return vm.PaperHeight(); }, [&vm](auto v) { vm.SetPaperHeight(v); }, 1, 3000),
        2, 2);
    grid->setColumnStretch(2, 1);
    BindVisible(SheetBlock, vm, {"IsSheet", "Mode"}, [&vm] { return vm.IsSheet(); });
    layout->addWidget(SheetBlock);
    layout->addWidget(Predefined);
    layout->addWidget(hint("WizardPredefinedHint"));
    FormatBox = new QComboBox;
    QStringList names;
    for (const auto& format : NewLabelWizardViewModel::Formats()) names << format.Name;
    FormatBox->addItems(names);
    FormatBox->setFixedWidth(260);
    Follow(vm, {"Format"}, FormatBox, [this, &vm] {
        const QSignalBlocker block(FormatBox);
        const auto& formats = NewLabelWizardViewModel::Formats();
        const auto found = vm.Format() ? std::find(formats.begin(), formats.end(), *vm.Format()) : formats.end();
        FormatBox->setCurrentIndex(found == formats.end() ? -1 : static_cast<int>(found - formats.begin()));
    });
    connect(FormatBox, &QComboBox::activated, this, [&vm](int i) {
        const auto& formats = NewLabelWizardViewModel::Formats();
        if (i >= 0 && i < static_cast<int>(formats.size())) vm.SetFormat(formats[static_cast<size_t>(i)]);
    });
    auto* formatRow = new QHBoxLayout;
    formatRow->setContentsMargins(28, 0, 0, 0);
    formatRow->addWidget(FormatBox);
    formatRow->addStretch();
    auto* formatHolder = new QWidget;
    formatHolder->setLayout(formatRow);
    BindVisible(formatHolder, vm, {"IsPredefined", "Mode"}, [&vm] { return vm.IsPredefined(); });
    layout->addWidget(formatHolder);
    layout->addStretch();
    return step;
}

QWidget* NewLabelView::BuildOrientationStep()
{
    NewLabelWizardViewModel& vm = model_;
    QVBoxLayout* layout = nullptr;
    QWidget* step = VStack(layout, 10);
    layout->addWidget(KeyLabel(QStringLiteral("WizardOrientation"), QStringLiteral("section")));
    auto* toggles = new QHBoxLayout;
    toggles->setSpacing(16);
    auto toggle = [this](const char* key) {
        auto* button = new QToolButton;
        Styles::SetStyleClasses(button, QStringLiteral("orientation"));
        button->setCheckable(true);
        button->setFixedSize(110, 74);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(60, 28));
        BindKey(button, QString::fromLatin1(key), [button](const QString& t) { button->setText(t); });
        return button;
    };
    PortraitToggle = toggle("WizardPortrait");
    LandscapeToggle = toggle("WizardLandscape");
    Follow(vm,
           {"IsPortrait", "Landscape", "PortraitIconWidth", "PortraitIconHeight", "LandscapeIconWidth",
            "LandscapeIconHeight", "LabelWidth", "LabelHeight"},
           step, [this, &vm] {
               PortraitToggle->setChecked(vm.IsPortrait());
               LandscapeToggle->setChecked(vm.Landscape());
               PortraitToggle->setIcon(OrientationIcon(vm.PortraitIconWidth(), vm.PortraitIconHeight()));
               LandscapeToggle->setIcon(OrientationIcon(vm.LandscapeIconWidth(), vm.LandscapeIconHeight()));
           });
    // A click on the toggle that is on turns the other one on.
    connect(PortraitToggle, &QToolButton::clicked, this, [this, &vm](bool on) {
        vm.SetIsPortrait(on);
        PortraitToggle->setChecked(vm.IsPortrait());
    });
    connect(LandscapeToggle, &QToolButton::clicked, this, [this, &vm](bool on) {
        vm.SetLandscape(on);
        LandscapeToggle->setChecked(vm.Landscape());
    });
    toggles->addWidget(PortraitToggle);
    toggles->addWidget(LandscapeToggle);
    toggles->addStretch();
    layout->addLayout(toggles);
    RotatedBox = CheckBox(
        vm, QStringLiteral("WizardRotated"), "Rotated", [&vm] { return vm.Rotated(); },
        [&vm](bool v) { vm.SetRotated(v); });
    layout->addWidget(RotatedBox);
    QLabel* hint = KeyLabel(QStringLiteral("WizardOrientationHint"), QString());
    hint->setObjectName(QStringLiteral("NlOrientationHint"));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addStretch();
    return step;
}

QWidget* NewLabelView::BuildSizeStep()
{
    NewLabelWizardViewModel& vm = model_;
    QVBoxLayout* layout = nullptr;
    QWidget* step = VStack(layout, 0);
    auto* unitRow = new QHBoxLayout;
    unitRow->setContentsMargins(0, 0, 0, 2);
    QLabel* unitLabel = KeyLabel(QStringLiteral("WizardUnit"), QStringLiteral("label"));
    unitLabel->setFixedWidth(130);
    unitRow->addWidget(unitLabel);
    SizeUnit = UnitList(vm);
    unitRow->addWidget(SizeUnit, 1);
    layout->addLayout(unitRow);

    // A heading and a grid of caption, field, gutter, caption, field.
    auto pairs = [&](const char* heading, QList<QPair<QString, QWidget*>> cells) {
        layout->addWidget(KeyLabel(QString::fromLatin1(heading), QStringLiteral("section")));
        auto* grid = new QGridLayout;
        grid->setVerticalSpacing(6);
        grid->setHorizontalSpacing(0);
        grid->setColumnMinimumWidth(0, 80);
        grid->setColumnMinimumWidth(2, 16);
        grid->setColumnMinimumWidth(3, 80);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(4, 1);
        for (int i = 0; i < cells.size(); ++i) {
            const int row = i / 2, column = (i % 2) * 3;
            QLabel* caption = KeyLabel(cells[i].first, QStringLiteral("label"));
            caption->setMinimumWidth(80);
            caption->setContentsMargins(0, 0, 6, 0);
            grid->addWidget(caption, row, column);
            grid->addWidget(cells[i].second, row, column + 1);
        }
        layout->addLayout(grid);
    };
    pairs("WizardLabelSize",
          {{QStringLiteral("WizardWidth"),
            LengthField(
                "LabelWidth", [&vm] { return vm.LabelWidth(); }, [&vm](auto v) { vm.SetLabelWidth(v); }, 1, 2000)},
           {QStringLiteral("WizardHeight"),
            LengthField(
                "LabelHeight", [&vm] { return vm.LabelHeight(); }, [&vm](auto v) { vm.SetLabelHeight(v); }, 1, 3000)}});
    MarginField = LengthField(
        "MarginLeft", [&vm] { return vm.MarginLeft(); }, [&vm](auto v) { vm.SetMarginLeft(v); }, 0, 500);
    pairs(
        "WizardMargins",
        {{QStringLiteral("WizardLeft"), MarginField},
         {QStringLiteral("WizardTop"),
          LengthField(
              "MarginTop", [&vm] { return vm.MarginTop(); }, [&vm](auto v) { vm.SetMarginTop(v); }, 0, 500)},
         {QStringLiteral("WizardRight"),
          LengthField(
              "MarginRight", [&vm] { return vm.MarginRight(); }, [&vm](auto v) { vm.SetMarginRight(v); }, 0, 500)},
         {QStringLiteral("WizardBottom"),
          LengthField(
              "MarginBottom", [&vm] { return vm.MarginBottom(); }, [&vm](auto v) { vm.SetMarginBottom(v); }, 0, 500)}});
    ColumnsField = NumberBox(
        vm, "Columns", [&vm] { return std::optional<double>(vm.Columns()); },
        [&vm](std::optional<double> v) {
            if (v) vm.SetColumns(static_cast<int>(*v));
        },
        1, 20);
    RowsField = NumberBox(
        vm, "Rows", [&vm] { return std::optional<double>(vm.Rows()); },
        [&vm](std::optional<double> v) {
            if (v) vm.SetRows(static_cast<int>(*v));
        },
        1, 50);
    pairs("WizardAcross",
          {{QStringLiteral("WizardColumns"), ColumnsField},
           {QStringLiteral("WizardHGap"),
            LengthField(
                "HorizontalGap", [&vm] { return vm.HorizontalGap(); }, [&vm](auto v) { vm.SetHorizontalGap(v); }, 0,
                500)},
           {QStringLiteral("WizardRows"), RowsField},
           {QStringLiteral("WizardVGap"),
            LengthField(
                "VerticalGap", [&vm] { return vm.VerticalGap(); }, [&vm](auto v) { vm.SetVerticalGap(v); }, 0, 500)}});
    layout->addStretch();
    return step;
}

QWidget* NewLabelView::BuildSummaryStep()
{
    NewLabelWizardViewModel& vm = model_;
    auto* step = new QWidget;
    auto* grid = new QGridLayout(step);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(12);
    grid->setColumnMinimumWidth(0, 190);
    grid->setColumnStretch(1, 1);
    struct Line {
        const char* key;
        const char* name;
        std::function<QString()> value;
    };
    const Line lines[] = {
        {"WizardSumPrinter", "SummaryPrinter", [&vm] { return vm.SummaryPrinter(); }},
        {"WizardSumLabel", "SummaryLabel", [&vm] { return vm.SummaryLabel(); }},
        {"WizardSumPaper", "SummaryPaper", [&vm] { return vm.SummaryPaper(); }},
        {"WizardSumLayout", "SummaryLayout", [&vm] { return vm.SummaryLayout(); }},
    };
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(KeyLabel(QString::fromLatin1(lines[i].key), QStringLiteral("label")), i, 0);
        QLabel* value = Label(QStringLiteral("summary"));
        value->setWordWrap(true);
        Follow(vm, {lines[i].name}, value, [value, get = lines[i].value] { value->setText(get()); });
        grid->addWidget(value, i, 1);
        Summary << value;
    }
    grid->setRowStretch(4, 1);
    return step;
}

NewLabelWindow::NewLabelWindow(NewLabelWizardViewModel& model, QWidget* owner)
    : ScreenWindow(new NewLabelView(model), {IconKey::IconNew, {760, 540}, {}, true}, owner)
{
    setWindowTitle(model.Title());
    CloseOn(&model, &NewLabelWizardViewModel::CloseRequested);
}

}  // namespace TarelBarcode::UI::Views
