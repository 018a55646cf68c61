// The barcode group of the object list.
#include "ui/views/properties/PropertiesView.h"

#include "ui/assets/Icons.h"
#include "ui/controls/MonoImages.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/views/common/ElidedLabel.h"
#include "ui/views/properties/PropertiesViewParts.h"

#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QSlider>

namespace TarelBarcode::UI::Views {

using namespace PropertiesParts;
using ViewModels::PropertiesViewModel;
using VM = PropertiesViewModel;

namespace {

// The symbology picker's face: the symbology's name, cut to fit, and the chevron.
QPushButton* SymbologyButton(ViewModels::BarcodePropertiesViewModel& barcode)
{
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("SymbologyButton"));
    Styles::SetStyleClasses(button, QStringLiteral("picker"));
    auto* inside = new QHBoxLayout(button);
    inside->setContentsMargins(8, 0, 6, 0);
    auto* name = new QLabel;
    name->setObjectName(QStringLiteral("SymbologyName"));
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    Bind::Follow(
        name, barcode,
        [name, &barcode] {
            name->setText(name->fontMetrics().elidedText(barcode.SymbologyName(), Qt::ElideRight, 180));
        },
        &ViewModels::BarcodePropertiesViewModel::SymbologyNameChanged);
    auto* chevron = new QLabel(QStringLiteral("\u25BE"));
    Styles::SetStyleClasses(chevron, QStringLiteral("pickerChevron"));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(name, 1);
    inside->addWidget(chevron);
    return button;
}

// The value a fixed barcode holds, or the variable's sample, then what is wrong with it and the
// notes on GS1 data and an approximate preview.
void AddBarcodeData(QVBoxLayout* stack, PropertiesViewModel& vm, ViewModels::BarcodePropertiesViewModel& barcode)
{
    auto* valueCaption = Caption("PropValue");
    valueCaption->setContentsMargins(0, 2, 0, 2);
    auto* value = new QLineEdit;
    value->setObjectName(QStringLiteral("BarcodeValueBox"));
    Bind::Text(value, TAREL_PROP(barcode, BarcodeValue));
    for (QWidget* w : {static_cast<QWidget*>(valueCaption), static_cast<QWidget*>(value)}) {
        Bind::Visible(w, TAREL_GET(vm, IsFixedSource));
        stack->addWidget(w);
    }
    auto* sample = Form::Wrapping(QStringLiteral("sample"), {}, {}, Qt::AutoText);
    sample->setObjectName(QStringLiteral("BarcodeSample"));
    Bind::Label(
        sample,
        Bind::Of(
            vm, [](const VM& v) { return QStringLiteral("= ") + v.VariableSample(); }, &VM::VariableSampleChanged));
    Bind::Visible(sample, TAREL_GET(vm, IsVariableSource));
    stack->addWidget(sample);
    auto* problem = Form::Wrapping(QStringLiteral("problem"), {}, {}, Qt::AutoText);
    problem->setObjectName(QStringLiteral("BarcodeProblem"));
    Bind::Label(problem, TAREL_GET(barcode, BarcodeProblem));
    Bind::Visible(problem, TAREL_GET(barcode, HasBarcodeProblem));
    stack->addWidget(problem);
    auto* gs1 = Form::Wrapping(QStringLiteral("hint"), QStringLiteral("PropGs1Hint"), {}, Qt::AutoText);
    gs1->setObjectName(QStringLiteral("Gs1Hint"));
    Bind::Visible(gs1, TAREL_GET(barcode, IsGs1Data));
    stack->addWidget(gs1);
    auto* approximate =
        Form::Wrapping(QStringLiteral("hint"), QStringLiteral("PropApproximatePreview"), {}, Qt::AutoText);
    approximate->setObjectName(QStringLiteral("ApproximateNote"));
    Bind::Visible(approximate, TAREL_GET(barcode, IsApproximatePreview));
    stack->addWidget(approximate);
}

}  // namespace

void PropertiesView::BuildBarcode(QVBoxLayout* list)
{
    QVBoxLayout* stack = nullptr;
    Group(list, stack, "BarcodeGroup", "PropSectionBarcode", TAREL_GET(vm_, IsBarcode), TAREL_GET(vm_, IsEditable));
    ViewModels::BarcodePropertiesViewModel& barcode = vm_.Barcode();

    symbologyButton_ = SymbologyButton(barcode);
    stack->addWidget(Row(Caption("PropSymbology"), symbologyButton_));

    auto* source = Bind::Choice(ChoiceBox(), TAREL_GET(vm_, SourceOptions), TAREL_PROP(vm_, SourceIndex));
    source->setObjectName(QStringLiteral("BarcodeSourceBox"));
    stack->addWidget(FieldRow("PropSource", source));

    AddBarcodeData(stack, vm_, barcode);

    auto add = [&](QWidget* row, const auto& shown, const char* name) {
        row->setObjectName(QLatin1String(name));
        stack->addWidget(Bind::Visible(row, shown));
    };

    // Up to 30 dots: the canvas makes modules that large when a barcode is resized.
    add(Field("PropModule", Box("1", "30", "1", "0"), TAREL_PROP(barcode, ModuleDots)), TAREL_GET(barcode, HasModule),
        "ModuleRow");
    auto* barHeightCaption = Caption();
    Bind::Label(barHeightCaption, TAREL_GET(vm_, LabelBarHeight));
    add(Row(barHeightCaption, Bind::Number(LengthBox(vm_, "0.01", "500"), TAREL_PROP(barcode, BarHeight))),
        TAREL_GET(barcode, HasBarHeight), "BarHeightRow");
    add(Field("PropRatio", Box("2", "3", "0.1", "0.0"), TAREL_PROP(barcode, Ratio)), TAREL_GET(barcode, HasRatio),
        "RatioRow");
    add(FieldRow("PropHumanReadable",
                 Bind::Choice(ChoiceBox(), TAREL_GET(barcode, HumanReadableOptions),
                              TAREL_PROP(barcode, HumanReadableIndex))),
        TAREL_GET(barcode, HasHumanReadable), "HumanReadableRow");
    auto* checkDigit = Bind::Check(CheckBox("PropCheckDigit"), TAREL_PROP(barcode, IncludeCheckDigit));
    checkDigit->setContentsMargins(0, 4, 0, 0);
    add(checkDigit, TAREL_GET(barcode, HasCheckDigitOption), "CheckDigitBox");
    add(FieldRow("PropCheckMode",
                 Bind::Choice(ChoiceBox(), TAREL_GET(barcode, CheckModeOptions), TAREL_PROP(barcode, CheckModeIndex))),
        TAREL_GET(barcode, HasCheckMode), "CheckModeRow");

    // Bearer bars: the thickness and frame only while the bars are on.
    QVBoxLayout* bearerStack = nullptr;
    QWidget* bearer = Stack(bearerStack);
    bearerStack->addWidget(Bind::Check(CheckBox("PropBearer"), TAREL_PROP(barcode, BearerBars)));
    QVBoxLayout* bearerOnStack = nullptr;
    QWidget* bearerOn = Stack(bearerOnStack);
    bearerOn->setObjectName(QStringLiteral("BearerOptions"));
    Bind::Visible(bearerOn, TAREL_GET(barcode, BearerBars));
    bearerOnStack->addWidget(
        Field("PropBearerThickness", Box("1", "20", "1", "0"), TAREL_PROP(barcode, BearerMultiplier)));
    bearerOnStack->addWidget(Bind::Check(CheckBox("PropBearerFrame"), TAREL_PROP(barcode, BearerFrame)));
    bearerStack->addWidget(bearerOn);
    add(bearer, TAREL_GET(barcode, HasBearer), "BearerGroup");

    add(FieldRow("PropSubset",
                 Bind::Choice(ChoiceBox(), TAREL_GET(barcode, Code128SubsetOptions),
                              TAREL_PROP(barcode, Code128SubsetIndex))),
        TAREL_GET(barcode, IsCode128), "SubsetRow");

    QVBoxLayout* qrStack = nullptr;
    QWidget* qr = Stack(qrStack);
    qrStack->addWidget(FieldRow(
        "PropQrCorrection",
        Bind::Choice(ChoiceBox(), TAREL_GET(barcode, QrCorrectionOptions), TAREL_PROP(barcode, QrCorrectionIndex))));
    qrStack->addWidget(Field("PropQrModel", ChoiceBox(barcode.QrModelOptions()), TAREL_PROP(barcode, QrModelIndex)));
    add(qr, TAREL_GET(barcode, IsQr), "QrGroup");

    add(FieldRow("PropDmShape",
                 Bind::Choice(ChoiceBox(), TAREL_GET(barcode, DataMatrixShapeOptions),
                              TAREL_PROP(barcode, DataMatrixShapeIndex))),
        TAREL_GET(barcode, IsDataMatrix), "ShapeRow");

    QVBoxLayout* pdfStack = nullptr;
    QWidget* pdf = Stack(pdfStack);
    pdfStack->addWidget(FieldRow("PropPdfSecurity",
                                 Bind::Choice(ChoiceBox(), TAREL_GET(barcode, Pdf417SecurityOptions),
                                              TAREL_PROP(barcode, Pdf417SecurityIndex))));
    pdfStack->addWidget(Field("PropPdfColumns", Box("0", "30", "1", "0"), TAREL_PROP(barcode, Pdf417Columns)));
    pdfStack->addWidget(Bind::Check(CheckBox("PropPdfTruncated"), TAREL_PROP(barcode, Pdf417Truncated)));
    add(pdf, TAREL_GET(barcode, IsPdf417), "Pdf417Group");

    add(Field("PropMicroPdfMode", Box("0", "33", "1", "0"), TAREL_PROP(barcode, MicroPdf417Mode)),
        TAREL_GET(barcode, IsMicroPdf417), "MicroPdfModeRow");
    add(Field("PropRowHeight", Box("1", "30", "1", "0"), TAREL_PROP(barcode, RowHeightModules)),
        TAREL_GET(barcode, HasRowHeight), "RowHeightRow");
    add(Field("PropAztecCorrection", Box("0", "99", "1", "0"), TAREL_PROP(barcode, AztecCorrection)),
        TAREL_GET(barcode, IsAztec), "AztecRow");
    add(Field("PropMaxiMode", ChoiceBox(barcode.MaxiCodeModeOptions()), TAREL_PROP(barcode, MaxiCodeModeIndex)),
        TAREL_GET(barcode, IsMaxiCode), "MaxiModeRow");
    add(Field("PropDataBarSegments", Box("2", "20", "2", "0"), TAREL_PROP(barcode, DataBarSegments)),
        TAREL_GET(barcode, IsDataBarStacked), "SegmentsRow");
}

}  // namespace TarelBarcode::UI::Views
