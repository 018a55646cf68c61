#include "ui/views/labelsetup/NewLabelWizardView.h"

#include "app/localization/Texts.h"
#include "ui/assets/Icons.h"
#include "ui/styles/Skins.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/labelsetup/SetupLengths.h"
#include "ui/views/common/FormRows.h"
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
QLabel#NlNoPrinter { font-size: 12px; color: @TarelWarningInk; }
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
    Bind::Follow(box, vm, fill, &NewLabelWizardViewModel::UnitChanged);
    QObject::connect(&Texts::Current(), &Texts::LanguageChanged, box, fill);
    QObject::connect(box, &QComboBox::activated, box, [&vm](int i) {
        if (i >= 0 && i < static_cast<int>(vm.Units().size())) vm.SetUnit(vm.Units()[static_cast<size_t>(i)]);
    });
    return box;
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
    Bind::LocalStyle(this, ScreenSheet() + QString::fromLatin1(kNewLabelStyle));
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
    Bind::Follow(header, vm, showHeader, &NewLabelWizardViewModel::StepChanged,
                 &NewLabelWizardViewModel::StepTitleChanged, &NewLabelWizardViewModel::StepHintChanged);
    connect(&Texts::Current(), &Texts::LanguageChanged, header, showHeader);
    root->addWidget(header);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    Steps = new QStackedWidget;
    Steps->setObjectName(QStringLiteral("Steps"));
    Steps->setContentsMargins(20, 14, 16, 14);
    Steps->addWidget(BuildPrinterStep());
    Steps->addWidget(BuildPaperStep());
    Steps->addWidget(BuildOrientationStep());
    Steps->addWidget(BuildSizeStep());
    Steps->addWidget(BuildSummaryStep());
    Bind::Follow(
        Steps, vm, [this, &vm] { Steps->setCurrentIndex(vm.Step()); }, &NewLabelWizardViewModel::StepChanged);
    middle->addWidget(Steps, 1);
    Sketch = new LabelSketch;
    Sketch->setObjectName(QStringLiteral("Sketch"));
    Sketch->setFixedWidth(200);
    Bind::Follow(
        Sketch, vm, [this, &vm] { Sketch->Set(vm.PreviewWidth(), vm.PreviewHeight(), vm.Rotated()); },
        &NewLabelWizardViewModel::PreviewWidthChanged, &NewLabelWizardViewModel::PreviewHeightChanged,
        &NewLabelWizardViewModel::RotatedChanged);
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
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    BackButton = CommandButton(vm.BackCommand(), QStringLiteral("WizardBack"), IconKey::IconArrowLeft);
    BackButton->setObjectName(QStringLiteral("BackButton"));
    NextButton = CommandButton(vm.NextCommand(), QStringLiteral("WizardNext"), IconKey::IconArrowRight);
    NextButton->setObjectName(QStringLiteral("NextButton"));
    FinishButton = CommandButton(vm.FinishCommand(), QStringLiteral("WizardFinish"), IconKey::IconCheck);
    FinishButton->setObjectName(QStringLiteral("FinishButton"));
    Styles::AddStyleClass(FinishButton, QStringLiteral("accent"));
    for (QPushButton* b : {CancelButton, BackButton, NextButton, FinishButton}) {
        b->setMinimumWidth(90);
        barLayout->addWidget(b);
    }
    root->addWidget(bar);
}

QWidget* NewLabelView::BuildPrinterStep()
{
    NewLabelWizardViewModel& vm = model_;
    QVBoxLayout* layout = nullptr;
    QWidget* step = Form::Stack(layout, 10);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    PrinterBox = SetupFields::Printers(vm);
    PrinterBox->setObjectName(QStringLiteral("PrinterBox"));
    row->addWidget(PrinterBox, 1);
    row->addWidget(
        CommandButton(vm.ManagePrintersCommand(), QStringLiteral("PrintersTitleEllipsis"), IconKey::IconPrinters));
    layout->addLayout(row);
    QLabel* details = new QLabel;
    details->setObjectName(QStringLiteral("NlDetails"));
    Bind::Follow(
        details, vm, [details, &vm] { details->setText(vm.PrinterDetails()); },
        &NewLabelWizardViewModel::PrinterDetailsChanged, &NewLabelWizardViewModel::PrinterChanged);
    layout->addWidget(details);
    NoPrinterHint = KeyLabel(QStringLiteral("WizardNoPrinterHint"), QString());
    NoPrinterHint->setObjectName(QStringLiteral("NlNoPrinter"));
    NoPrinterHint->setWordWrap(true);
    Bind::Visible(NoPrinterHint,
                  Bind::Of(
                      vm, [](const NewLabelWizardViewModel& m) { return !m.HasPrinters(); },
                      &NewLabelWizardViewModel::HasPrintersChanged),
                  &NewLabelWizardViewModel::PrintersChanged);
    layout->addWidget(NoPrinterHint);
    layout->addStretch();
    return step;
}

QWidget* NewLabelView::BuildPaperStep()
{
    NewLabelWizardViewModel& vm = model_;
    QVBoxLayout* layout = nullptr;
    QWidget* step = Form::Stack(layout, 0);
    auto* group = new QButtonGroup(step);
    Roll = Bind::Check(Captioned(new QRadioButton, QStringLiteral("WizardRoll")), WhenOn(TAREL_PROP(vm, IsRoll)));
    Roll->setObjectName(QStringLiteral("Roll"));
    Sheet = Bind::Check(Captioned(new QRadioButton, QStringLiteral("WizardSheet")), WhenOn(TAREL_PROP(vm, IsSheet)));
    Sheet->setObjectName(QStringLiteral("Sheet"));
    Predefined = Bind::Check(Captioned(new QRadioButton, QStringLiteral("WizardPredefined")),
                             WhenOn(TAREL_PROP(vm, IsPredefined)));
    Predefined->setObjectName(QStringLiteral("Predefined"));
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
    SheetBlock->setObjectName(QStringLiteral("SheetBlock"));
    auto* grid = new QGridLayout(SheetBlock);
    grid->setContentsMargins(0, 0, 0, 8);
    grid->setVerticalSpacing(6);
    grid->setHorizontalSpacing(0);
    grid->setColumnMinimumWidth(0, 28);
    grid->setColumnMinimumWidth(1, 110);
    PaperUnit = UnitList(vm);
    PaperUnit->setObjectName(QStringLiteral("PaperUnit"));
    grid->addWidget(KeyLabel(QStringLiteral("WizardUnit"), QStringLiteral("label")), 0, 1);
    grid->addWidget(PaperUnit, 0, 2);
    grid->addWidget(KeyLabel(QStringLiteral("WizardPaperWidth"), QStringLiteral("label")), 1, 1);
    grid->addWidget(LengthField(TAREL_PROP(vm, PaperWidth), 1, 2000), 1, 2);
    grid->addWidget(KeyLabel(QStringLiteral("WizardPaperHeight"), QStringLiteral("label")), 2, 1);
    grid->addWidget(LengthField(TAREL_PROP(vm, PaperHeight), 1, 3000), 2, 2);
    grid->setColumnStretch(2, 1);
    Bind::Visible(SheetBlock, TAREL_GET(vm, IsSheet), &NewLabelWizardViewModel::ModeChanged);
    layout->addWidget(SheetBlock);
    layout->addWidget(Predefined);
    layout->addWidget(hint("WizardPredefinedHint"));
    FormatBox = new QComboBox;
    FormatBox->setObjectName(QStringLiteral("FormatBox"));
    QStringList names;
    for (const auto& format : NewLabelWizardViewModel::Formats()) names << format.Name;
    FormatBox->addItems(names);
    FormatBox->setFixedWidth(260);
    Bind::Follow(
        FormatBox, vm,
        [this, &vm] {
            const QSignalBlocker block(FormatBox);
            const auto& formats = NewLabelWizardViewModel::Formats();
            const auto found = vm.Format() ? std::find(formats.begin(), formats.end(), *vm.Format()) : formats.end();
            FormatBox->setCurrentIndex(found == formats.end() ? -1 : static_cast<int>(found - formats.begin()));
        },
        &NewLabelWizardViewModel::FormatChanged);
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
    Bind::Visible(formatHolder, TAREL_GET(vm, IsPredefined), &NewLabelWizardViewModel::ModeChanged);
    layout->addWidget(formatHolder);
    layout->addStretch();
    return step;
}

QWidget* NewLabelView::BuildOrientationStep()
{
    NewLabelWizardViewModel& vm = model_;
    QVBoxLayout* layout = nullptr;
    QWidget* step = Form::Stack(layout, 10);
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
        Bind::Key(button, QString::fromLatin1(key), [button](const QString& t) { button->setText(t); });
        return button;
    };
    PortraitToggle = toggle("WizardPortrait");
    PortraitToggle->setObjectName(QStringLiteral("PortraitToggle"));
    LandscapeToggle = toggle("WizardLandscape");
    LandscapeToggle->setObjectName(QStringLiteral("LandscapeToggle"));
    Bind::Follow(
        step, vm,
        [this, &vm] {
            PortraitToggle->setChecked(vm.IsPortrait());
            LandscapeToggle->setChecked(vm.Landscape());
            PortraitToggle->setIcon(OrientationIcon(vm.PortraitIconWidth(), vm.PortraitIconHeight()));
            LandscapeToggle->setIcon(OrientationIcon(vm.LandscapeIconWidth(), vm.LandscapeIconHeight()));
        },
        &NewLabelWizardViewModel::IsPortraitChanged, &NewLabelWizardViewModel::LandscapeChanged,
        &NewLabelWizardViewModel::PortraitIconWidthChanged, &NewLabelWizardViewModel::PortraitIconHeightChanged,
        &NewLabelWizardViewModel::LandscapeIconWidthChanged, &NewLabelWizardViewModel::LandscapeIconHeightChanged,
        &NewLabelWizardViewModel::LabelWidthChanged, &NewLabelWizardViewModel::LabelHeightChanged);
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
    RotatedBox = Bind::Check(Captioned(new QCheckBox, QStringLiteral("WizardRotated")), TAREL_PROP(vm, Rotated));
    RotatedBox->setObjectName(QStringLiteral("RotatedBox"));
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
    QWidget* step = Form::Stack(layout, 0);
    auto* unitRow = new QHBoxLayout;
    unitRow->setContentsMargins(0, 0, 0, 2);
    QLabel* unitLabel = KeyLabel(QStringLiteral("WizardUnit"), QStringLiteral("label"));
    unitLabel->setFixedWidth(130);
    unitRow->addWidget(unitLabel);
    SizeUnit = UnitList(vm);
    SizeUnit->setObjectName(QStringLiteral("SizeUnit"));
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
          {{QStringLiteral("WizardWidth"), LengthField(TAREL_PROP(vm, LabelWidth), 1, 2000)},
           {QStringLiteral("WizardHeight"), LengthField(TAREL_PROP(vm, LabelHeight), 1, 3000)}});
    MarginField = LengthField(TAREL_PROP(vm, MarginLeft), 0, 500);
    MarginField->setObjectName(QStringLiteral("MarginField"));
    pairs("WizardMargins",
          {{QStringLiteral("WizardLeft"), MarginField},
           {QStringLiteral("WizardTop"), LengthField(TAREL_PROP(vm, MarginTop), 0, 500)},
           {QStringLiteral("WizardRight"), LengthField(TAREL_PROP(vm, MarginRight), 0, 500)},
           {QStringLiteral("WizardBottom"), LengthField(TAREL_PROP(vm, MarginBottom), 0, 500)}});
    ColumnsField = Bind::Number(NumberField(1, 20),
                                Bind::Of(
                                    vm, &NewLabelWizardViewModel::Columns,
                                    [](NewLabelWizardViewModel& m, double v) { m.SetColumns(static_cast<int>(v)); },
                                    &NewLabelWizardViewModel::ColumnsChanged));
    ColumnsField->setObjectName(QStringLiteral("ColumnsField"));
    RowsField = Bind::Number(NumberField(1, 50),
                             Bind::Of(
                                 vm, &NewLabelWizardViewModel::Rows,
                                 [](NewLabelWizardViewModel& m, double v) { m.SetRows(static_cast<int>(v)); },
                                 &NewLabelWizardViewModel::RowsChanged));
    RowsField->setObjectName(QStringLiteral("RowsField"));
    pairs("WizardAcross",
          {{QStringLiteral("WizardColumns"), ColumnsField},
           {QStringLiteral("WizardHGap"), LengthField(TAREL_PROP(vm, HorizontalGap), 0, 500)},
           {QStringLiteral("WizardRows"), RowsField},
           {QStringLiteral("WizardVGap"), LengthField(TAREL_PROP(vm, VerticalGap), 0, 500)}});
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
    using SummaryText = decltype(TAREL_GET(vm, SummaryPrinter));
    const std::pair<const char*, SummaryText> lines[] = {
        {"WizardSumPrinter", TAREL_GET(vm, SummaryPrinter)},
        {"WizardSumLabel", TAREL_GET(vm, SummaryLabel)},
        {"WizardSumPaper", TAREL_GET(vm, SummaryPaper)},
        {"WizardSumLayout", TAREL_GET(vm, SummaryLayout)},
    };
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(KeyLabel(QString::fromLatin1(lines[i].first), QStringLiteral("label")), i, 0);
        QLabel* value = Label(QStringLiteral("summary"));
        value->setWordWrap(true);
        Bind::Label(value, lines[i].second);
        grid->addWidget(value, i, 1);
        value->setObjectName(QStringLiteral("Summary%1").arg(i));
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
