#include "ui/views/labelsetup/NewLabelWizardView.h"

#include "ui/assets/Icons.h"
#include "ui/localization/Texts.h"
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
    // Enter in a field neither advances nor finishes; on the summary, which has no field, it
    // presses Finish, the drawn primary button.
    ScreenKeys::On(
        this, [m = &model_] { m->CancelCommand()->Execute(); },
        [m = &model_] {
            if (m->Step() == NewLabelWizardViewModel::LastStep && m->FinishCommand()->CanExecute())
                m->FinishCommand()->Execute();
        });
    setObjectName(QStringLiteral("NewLabelView"));
    setAttribute(Qt::WA_StyledBackground);
    Bind::LocalStyle(this, ScreenSheet() + QString::fromLatin1(kNewLabelStyle));
    NewLabelWizardViewModel& vm = model_;
    QVBoxLayout* root = Form::Column(this);

    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("NlHeader"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(18, 12, 18, 12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    auto* stepTitle = new QLabel;
    stepTitle->setObjectName(QStringLiteral("NlStepTitle"));
    auto* stepHint = new QLabel;
    stepHint->setObjectName(QStringLiteral("NlStepHint"));
    stepHint->setWordWrap(true);
    titles->addWidget(stepTitle);
    titles->addWidget(stepHint);
    headerLayout->addLayout(titles, 1);
    auto* counter = new QLabel;
    counter->setObjectName(QStringLiteral("NlCounter"));
    headerLayout->addWidget(counter, 0, Qt::AlignTop);
    auto showHeader = [stepTitle, stepHint, counter, &vm] {
        stepTitle->setText(vm.StepTitle());
        stepHint->setText(vm.StepHint());
        counter->setText(Texts::Current()[QStringLiteral("WizardStep")] + QStringLiteral(" ")
                         + ViewModels::WizardConverters::StepNumber(vm.Step()) + QStringLiteral(" / 5"));
    };
    Bind::Follow(header, vm, showHeader, &NewLabelWizardViewModel::StepChanged,
                 &NewLabelWizardViewModel::StepTitleChanged, &NewLabelWizardViewModel::StepHintChanged);
    connect(&Texts::Current(), &Texts::LanguageChanged, header, showHeader);
    root->addWidget(header);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    auto* steps = new QStackedWidget;
    steps->setObjectName(QStringLiteral("Steps"));
    steps->setContentsMargins(20, 14, 16, 14);
    steps->addWidget(BuildPrinterStep());
    steps->addWidget(BuildPaperStep());
    steps->addWidget(BuildOrientationStep());
    steps->addWidget(BuildSizeStep());
    steps->addWidget(BuildSummaryStep());
    Bind::Follow(
        steps, vm, [steps, &vm] { steps->setCurrentIndex(vm.Step()); }, &NewLabelWizardViewModel::StepChanged);
    middle->addWidget(steps, 1);
    auto* sketch = new LabelSketch;
    sketch->setObjectName(QStringLiteral("Sketch"));
    sketch->setFixedWidth(200);
    Bind::Follow(
        sketch, vm, [sketch, &vm] { sketch->Set(vm.PreviewWidth(), vm.PreviewHeight(), vm.Rotated()); },
        &NewLabelWizardViewModel::PreviewWidthChanged, &NewLabelWizardViewModel::PreviewHeightChanged,
        &NewLabelWizardViewModel::RotatedChanged);
    auto* sketchHolder = new QVBoxLayout;
    sketchHolder->setContentsMargins(0, 16, 16, 16);
    sketchHolder->addWidget(sketch);
    middle->addLayout(sketchHolder);
    root->addLayout(middle, 1);

    auto* cancelButton = CommandButton(vm.CancelCommand(), QStringLiteral("Cancel"), IconKey::IconCancel);
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto* backButton = CommandButton(vm.BackCommand(), QStringLiteral("WizardBack"), IconKey::IconArrowLeft);
    backButton->setObjectName(QStringLiteral("BackButton"));
    auto* nextButton = CommandButton(vm.NextCommand(), QStringLiteral("WizardNext"), IconKey::IconArrowRight);
    nextButton->setObjectName(QStringLiteral("NextButton"));
    auto* finishButton = CommandButton(vm.FinishCommand(), QStringLiteral("WizardFinish"), IconKey::IconCheck);
    finishButton->setObjectName(QStringLiteral("FinishButton"));
    QFrame* bar =
        SetupFields::ButtonBar(QStringLiteral("NlBottom"), {cancelButton, backButton, nextButton, finishButton});
    root->addWidget(bar);
}

QWidget* NewLabelView::BuildPrinterStep()
{
    NewLabelWizardViewModel& vm = model_;
    QVBoxLayout* layout = nullptr;
    QWidget* step = Form::Stack(layout, 10);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* printerBox = SetupFields::Printers(vm);
    printerBox->setObjectName(QStringLiteral("PrinterBox"));
    row->addWidget(printerBox, 1);
    row->addWidget(
        CommandButton(vm.ManagePrintersCommand(), QStringLiteral("PrintersTitleEllipsis"), IconKey::IconPrinters));
    layout->addLayout(row);
    QLabel* details = new QLabel;
    details->setObjectName(QStringLiteral("NlDetails"));
    Bind::Follow(
        details, vm, [details, &vm] { details->setText(vm.PrinterDetails()); },
        &NewLabelWizardViewModel::PrinterDetailsChanged, &NewLabelWizardViewModel::PrinterChanged);
    layout->addWidget(details);
    auto* noPrinterHint = KeyLabel(QStringLiteral("WizardNoPrinterHint"), QString());
    noPrinterHint->setObjectName(QStringLiteral("NlNoPrinter"));
    noPrinterHint->setWordWrap(true);
    Bind::Visible(noPrinterHint,
                  Bind::Of(
                      vm, [](const NewLabelWizardViewModel& m) { return !m.HasPrinters(); },
                      &NewLabelWizardViewModel::HasPrintersChanged),
                  &NewLabelWizardViewModel::PrintersChanged);
    layout->addWidget(noPrinterHint);
    layout->addStretch();
    return step;
}

QWidget* NewLabelView::BuildPaperStep()
{
    NewLabelWizardViewModel& vm = model_;
    QVBoxLayout* layout = nullptr;
    QWidget* step = Form::Stack(layout, 0);
    auto* group = new QButtonGroup(step);
    auto* roll = Bind::Check(Captioned(new QRadioButton, QStringLiteral("WizardRoll")), WhenOn(TAREL_PROP(vm, IsRoll)));
    roll->setObjectName(QStringLiteral("Roll"));
    auto* sheet =
        Bind::Check(Captioned(new QRadioButton, QStringLiteral("WizardSheet")), WhenOn(TAREL_PROP(vm, IsSheet)));
    sheet->setObjectName(QStringLiteral("Sheet"));
    auto* predefined = Bind::Check(Captioned(new QRadioButton, QStringLiteral("WizardPredefined")),
                                   WhenOn(TAREL_PROP(vm, IsPredefined)));
    predefined->setObjectName(QStringLiteral("Predefined"));
    for (QRadioButton* b : {roll, sheet, predefined}) group->addButton(b);
    auto hint = [](const char* key) { return Form::Hint(QString::fromLatin1(key), {}, QStringLiteral("choiceHint")); };
    layout->addWidget(roll);
    layout->addWidget(hint("WizardRollHint"));
    layout->addWidget(sheet);
    layout->addWidget(hint("WizardSheetHint"));
    auto* sheetBlock = new QWidget;
    sheetBlock->setObjectName(QStringLiteral("SheetBlock"));
    QGridLayout* grid = Form::Grid(sheetBlock, {28, 110, 0}, {.Margins = {0, 0, 0, 8}, .RowGap = 6, .ColumnGap = 0});
    auto* paperUnit = UnitList(vm);
    paperUnit->setObjectName(QStringLiteral("PaperUnit"));
    grid->addWidget(Form::Caption(QStringLiteral("WizardUnit")), 0, 1);
    grid->addWidget(paperUnit, 0, 2);
    grid->addWidget(Form::Caption(QStringLiteral("WizardPaperWidth")), 1, 1);
    grid->addWidget(SetupFields::Length(vm, TAREL_PROP(vm, PaperWidth), 1, 2000), 1, 2);
    grid->addWidget(Form::Caption(QStringLiteral("WizardPaperHeight")), 2, 1);
    grid->addWidget(SetupFields::Length(vm, TAREL_PROP(vm, PaperHeight), 1, 3000), 2, 2);
    Bind::Visible(sheetBlock, TAREL_GET(vm, IsSheet), &NewLabelWizardViewModel::ModeChanged);
    layout->addWidget(sheetBlock);
    layout->addWidget(predefined);
    layout->addWidget(hint("WizardPredefinedHint"));
    auto* formatBox = new QComboBox;
    formatBox->setObjectName(QStringLiteral("FormatBox"));
    QStringList names;
    for (const auto& format : NewLabelWizardViewModel::Formats()) names << format.Name;
    formatBox->addItems(names);
    formatBox->setFixedWidth(260);
    Bind::Follow(
        formatBox, vm,
        [formatBox, &vm] {
            const QSignalBlocker block(formatBox);
            const auto& formats = NewLabelWizardViewModel::Formats();
            const auto found = vm.Format() ? std::find(formats.begin(), formats.end(), *vm.Format()) : formats.end();
            formatBox->setCurrentIndex(found == formats.end() ? -1 : static_cast<int>(found - formats.begin()));
        },
        &NewLabelWizardViewModel::FormatChanged);
    connect(formatBox, &QComboBox::activated, this, [&vm](int i) {
        const auto& formats = NewLabelWizardViewModel::Formats();
        if (i >= 0 && i < static_cast<int>(formats.size())) vm.SetFormat(formats[static_cast<size_t>(i)]);
    });
    auto* formatRow = new QHBoxLayout;
    formatRow->setContentsMargins(28, 0, 0, 0);
    formatRow->addWidget(formatBox);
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
    QWidget* step = Form::Titled(layout, QStringLiteral("WizardOrientation"), 10);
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
    auto* portraitToggle = toggle("WizardPortrait");
    portraitToggle->setObjectName(QStringLiteral("PortraitToggle"));
    auto* landscapeToggle = toggle("WizardLandscape");
    landscapeToggle->setObjectName(QStringLiteral("LandscapeToggle"));
    Bind::Follow(
        step, vm,
        [portraitToggle, landscapeToggle, &vm] {
            portraitToggle->setChecked(vm.IsPortrait());
            landscapeToggle->setChecked(vm.Landscape());
            portraitToggle->setIcon(OrientationIcon(vm.PortraitIconWidth(), vm.PortraitIconHeight()));
            landscapeToggle->setIcon(OrientationIcon(vm.LandscapeIconWidth(), vm.LandscapeIconHeight()));
        },
        &NewLabelWizardViewModel::IsPortraitChanged, &NewLabelWizardViewModel::LandscapeChanged,
        &NewLabelWizardViewModel::PortraitIconWidthChanged, &NewLabelWizardViewModel::PortraitIconHeightChanged,
        &NewLabelWizardViewModel::LandscapeIconWidthChanged, &NewLabelWizardViewModel::LandscapeIconHeightChanged,
        &NewLabelWizardViewModel::LabelWidthChanged, &NewLabelWizardViewModel::LabelHeightChanged);
    // A click on the toggle that is on turns the other one on.
    connect(portraitToggle, &QToolButton::clicked, this, [portraitToggle, &vm](bool on) {
        vm.SetIsPortrait(on);
        portraitToggle->setChecked(vm.IsPortrait());
    });
    connect(landscapeToggle, &QToolButton::clicked, this, [landscapeToggle, &vm](bool on) {
        vm.SetLandscape(on);
        landscapeToggle->setChecked(vm.Landscape());
    });
    toggles->addWidget(portraitToggle);
    toggles->addWidget(landscapeToggle);
    toggles->addStretch();
    layout->addLayout(toggles);
    auto* rotatedBox = Bind::Check(Captioned(new QCheckBox, QStringLiteral("WizardRotated")), TAREL_PROP(vm, Rotated));
    rotatedBox->setObjectName(QStringLiteral("RotatedBox"));
    layout->addWidget(rotatedBox);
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
    QLabel* unitLabel = Form::Caption(QStringLiteral("WizardUnit"));
    unitLabel->setFixedWidth(130);
    unitRow->addWidget(unitLabel);
    auto* sizeUnit = UnitList(vm);
    sizeUnit->setObjectName(QStringLiteral("SizeUnit"));
    unitRow->addWidget(sizeUnit, 1);
    layout->addLayout(unitRow);

    // A heading and a grid of caption, field, gutter, caption, field.
    auto pairs = [&](const char* heading, QList<QPair<QString, QWidget*>> cells) {
        layout->addWidget(Form::Section(QString::fromLatin1(heading)));
        QGridLayout* grid = Form::Grid(nullptr, {80, 0, 16, 80, 0}, {.RowGap = 6, .ColumnGap = 0});
        for (int i = 0; i < cells.size(); ++i) {
            const int row = i / 2, column = (i % 2) * 3;
            QLabel* caption = Form::Caption(cells[i].first);
            caption->setMinimumWidth(80);
            caption->setContentsMargins(0, 0, 6, 0);
            grid->addWidget(caption, row, column);
            grid->addWidget(cells[i].second, row, column + 1);
        }
        layout->addLayout(grid);
    };
    pairs("WizardLabelSize",
          {{QStringLiteral("WizardWidth"), SetupFields::Length(vm, TAREL_PROP(vm, LabelWidth), 1, 2000)},
           {QStringLiteral("WizardHeight"), SetupFields::Length(vm, TAREL_PROP(vm, LabelHeight), 1, 3000)}});
    auto* marginField = SetupFields::Length(vm, TAREL_PROP(vm, MarginLeft), 0, 500);
    marginField->setObjectName(QStringLiteral("MarginField"));
    pairs("WizardMargins",
          {{QStringLiteral("WizardLeft"), marginField},
           {QStringLiteral("WizardTop"), SetupFields::Length(vm, TAREL_PROP(vm, MarginTop), 0, 500)},
           {QStringLiteral("WizardRight"), SetupFields::Length(vm, TAREL_PROP(vm, MarginRight), 0, 500)},
           {QStringLiteral("WizardBottom"), SetupFields::Length(vm, TAREL_PROP(vm, MarginBottom), 0, 500)}});
    pairs("WizardAcross",
          {{QStringLiteral("WizardColumns"), SetupFields::Columns(vm)},
           {QStringLiteral("WizardHGap"), SetupFields::Length(vm, TAREL_PROP(vm, HorizontalGap), 0, 500)},
           {QStringLiteral("WizardRows"), SetupFields::Rows(vm)},
           {QStringLiteral("WizardVGap"), SetupFields::Length(vm, TAREL_PROP(vm, VerticalGap), 0, 500)}});
    layout->addStretch();
    return step;
}

QWidget* NewLabelView::BuildSummaryStep()
{
    NewLabelWizardViewModel& vm = model_;
    auto* step = new QWidget;
    QGridLayout* grid = Form::Grid(step, {190, 0}, {.RowGap = 12});
    using SummaryText = decltype(TAREL_GET(vm, SummaryPrinter));
    const std::pair<const char*, SummaryText> lines[] = {
        {"WizardSumPrinter", TAREL_GET(vm, SummaryPrinter)},
        {"WizardSumLabel", TAREL_GET(vm, SummaryLabel)},
        {"WizardSumPaper", TAREL_GET(vm, SummaryPaper)},
        {"WizardSumLayout", TAREL_GET(vm, SummaryLayout)},
    };
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(Form::Caption(QString::fromLatin1(lines[i].first)), i, 0);
        QLabel* value = Label(QStringLiteral("summary"));
        value->setWordWrap(true);
        Bind::Label(value, lines[i].second);
        grid->addWidget(value, i, 1);
        value->setObjectName(QStringLiteral("Summary%1").arg(i));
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
