// The barcode, image, outline-and-fill and line groups of the object list.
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

template <class Items, class Read, class Write>
QComboBox* ComboBox(PropertiesViewModel& vm, const char* list, Items items, const char* index, Read read, Write write)
{
    auto* combo = new QComboBox;
    Combo(combo, vm, list, items, index, read, write);
    return combo;
}

// The printed picture as large as the column lets it be, at most 160 high; each dot stays a sharp
// block (no smoothing), and a wide picture never widens the panel.
class FittedPreview : public QLabel {
public:
    void SetImage(const QImage& image)
    {
        image_ = image;
        updateGeometry();
        Fit();
    }
    QSize minimumSizeHint() const override { return {16, image_.isNull() ? 0 : 16}; }
    QSize sizeHint() const override { return {16, HeightFor(std::max(16, width()))}; }
    bool hasHeightForWidth() const override { return !image_.isNull(); }
    int heightForWidth(int width) const override { return HeightFor(width); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        Fit();
    }

private:
    int HeightFor(int width) const
    {
        if (image_.isNull()) return 0;
        const int tallest = std::min(160, image_.height());
        return std::max(1, std::min(tallest, width * image_.height() / std::max(1, image_.width())));
    }
    void Fit()
    {
        if (image_.isNull()) {
            clear();
            return;
        }
        const int height = HeightFor(width());
        const int fitted = std::max(1, std::min(width(), image_.width() * height / std::max(1, image_.height())));
        const QSize size(fitted, height);
        if (!pixmap().isNull() && pixmap().size() == size) return;
        setPixmap(QPixmap::fromImage(image_.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    }

    QImage image_;
};

}  // namespace

void PropertiesView::BuildBarcode(QVBoxLayout* list)
{
    QVBoxLayout* stack = nullptr;
    QWidget* group = Stack(stack);
    group->setObjectName(QStringLiteral("BarcodeGroup"));
    Visible(group, vm_, "IsBarcode", [](const VM& v) { return v.IsBarcode(); });
    Enabled(group, vm_, "IsEditable", [](const VM& v) { return v.IsEditable(); });
    stack->addWidget(Section("PropSectionBarcode"));

    symbologyButton_ = new QPushButton;
    symbologyButton_->setObjectName(QStringLiteral("SymbologyButton"));
    symbologyButton_->setProperty("cls", QStringLiteral("picker"));
    auto* inside = new QHBoxLayout(symbologyButton_);
    inside->setContentsMargins(8, 0, 6, 0);
    auto* name = new QLabel;
    name->setObjectName(QStringLiteral("SymbologyName"));
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    Follow(vm_, "SymbologyName", name,
           [name, this] { name->setText(name->fontMetrics().elidedText(vm_.SymbologyName(), Qt::ElideRight, 180)); });
    auto* chevron = new QLabel(QStringLiteral("\u25BE"));
    chevron->setProperty("cls", QStringLiteral("chevron"));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(name, 1);
    inside->addWidget(chevron);
    stack->addWidget(Row(Caption("PropSymbology"), symbologyButton_));

    auto* source = ComboBox(
        vm_, "SourceOptions", [](const VM& v) { return v.SourceOptions(); }, "SourceIndex",
        [](const VM& v) { return v.SourceIndex(); }, [](VM& v, int i) { v.SetSourceIndex(i); });
    source->setObjectName(QStringLiteral("BarcodeSourceBox"));
    stack->addWidget(Row(Caption("PropSource"), source));

    auto* valueCaption = Caption("PropValue");
    valueCaption->setContentsMargins(0, 2, 0, 2);
    auto* value = new QLineEdit;
    value->setObjectName(QStringLiteral("BarcodeValueBox"));
    Line(
        value, vm_, "BarcodeValue", [](const VM& v) { return v.BarcodeValue(); },
        [](VM& v, const QString& t) { v.SetBarcodeValue(t); });
    for (QWidget* w : {static_cast<QWidget*>(valueCaption), static_cast<QWidget*>(value)}) {
        Visible(w, vm_, "IsFixedSource", [](const VM& v) { return v.IsFixedSource(); });
        stack->addWidget(w);
    }
    auto* sample = Note("sample");
    sample->setObjectName(QStringLiteral("BarcodeSample"));
    Text(sample, vm_, "VariableSample", [](const VM& v) { return QStringLiteral("= ") + v.VariableSample(); });
    Visible(sample, vm_, "IsVariableSource", [](const VM& v) { return v.IsVariableSource(); });
    stack->addWidget(sample);
    auto* problem = Note("problem");
    problem->setObjectName(QStringLiteral("BarcodeProblem"));
    Text(problem, vm_, "BarcodeProblem", [](const VM& v) { return v.BarcodeProblem(); });
    Visible(problem, vm_, "HasBarcodeProblem", [](const VM& v) { return v.HasBarcodeProblem(); });
    stack->addWidget(problem);
    auto* gs1 = Note("hint", "PropGs1Hint");
    gs1->setObjectName(QStringLiteral("Gs1Hint"));
    Visible(gs1, vm_, "IsGs1Data", [](const VM& v) { return v.IsGs1Data(); });
    stack->addWidget(gs1);
    auto* approximate = Note("hint", "PropApproximatePreview");
    approximate->setObjectName(QStringLiteral("ApproximateNote"));
    Visible(approximate, vm_, "IsApproximatePreview", [](const VM& v) { return v.IsApproximatePreview(); });
    stack->addWidget(approximate);

    auto add = [&](QWidget* row, const char* flag, auto shown, const char* name) {
        row->setObjectName(QLatin1String(name));
        Visible(row, vm_, flag, shown);
        stack->addWidget(row);
    };
    auto number = [&](const char* min, const char* max, const char* step, const char* format, const char* property,
                      auto read, auto write) {
        auto* box = Box(min, max, step, format);
        Number(box, vm_, property, read, write);
        return box;
    };

    // Up to 30 dots: the canvas makes modules that large when a barcode is resized.
    add(
        Row(Caption("PropModule"),
            number(
                "1", "30", "1", "0", "ModuleDots", [](const VM& v) { return v.ModuleDots(); },
                [](VM& v, const auto& d) { v.SetModuleDots(d); })),
        "HasModule", [](const VM& v) { return v.HasModule(); }, "ModuleRow");
    auto* barHeightCaption = Caption();
    Text(barHeightCaption, vm_, "LabelBarHeight", [](const VM& v) { return v.LabelBarHeight(); });
    auto* barHeight = LengthBox(vm_, "0.01", "500");
    Number(
        barHeight, vm_, "BarHeight", [](const VM& v) { return v.BarHeight(); },
        [](VM& v, const auto& h) { v.SetBarHeight(h); });
    add(
        Row(barHeightCaption, barHeight), "HasBarHeight", [](const VM& v) { return v.HasBarHeight(); }, "BarHeightRow");
    add(
        Row(Caption("PropRatio", true),
            number(
                "2", "3", "0.1", "0.0", "Ratio", [](const VM& v) { return v.Ratio(); },
                [](VM& v, const auto& r) { v.SetRatio(r); })),
        "HasRatio", [](const VM& v) { return v.HasRatio(); }, "RatioRow");
    add(
        Row(Caption("PropHumanReadable"),
            ComboBox(
                vm_, "HumanReadableOptions", [](const VM& v) { return v.HumanReadableOptions(); }, "HumanReadableIndex",
                [](const VM& v) { return v.HumanReadableIndex(); }, [](VM& v, int i) { v.SetHumanReadableIndex(i); })),
        "HasHumanReadable", [](const VM& v) { return v.HasHumanReadable(); }, "HumanReadableRow");
    auto* checkDigit = CheckBox("PropCheckDigit");
    checkDigit->setContentsMargins(0, 4, 0, 0);
    Check(
        checkDigit, vm_, "IncludeCheckDigit", [](const VM& v) { return v.IncludeCheckDigit(); },
        [](VM& v, bool on) { v.SetIncludeCheckDigit(on); });
    add(
        checkDigit, "HasCheckDigitOption", [](const VM& v) { return v.HasCheckDigitOption(); }, "CheckDigitBox");
    add(
        Row(Caption("PropCheckMode"),
            ComboBox(
                vm_, "CheckModeOptions", [](const VM& v) { return v.CheckModeOptions(); }, "CheckModeIndex",
                [](const VM& v) { return v.CheckModeIndex(); }, [](VM& v, int i) { v.SetCheckModeIndex(i); })),
        "HasCheckMode", [](const VM& v) { return v.HasCheckMode(); }, "CheckModeRow");

    // Bearer bars: the thickness and frame only while the bars are on.
    QVBoxLayout* bearerStack = nullptr;
    QWidget* bearer = Stack(bearerStack);
    auto* bearerBox = CheckBox("PropBearer");
    Check(
        bearerBox, vm_, "BearerBars", [](const VM& v) { return v.BearerBars(); },
        [](VM& v, bool on) { v.SetBearerBars(on); });
    bearerStack->addWidget(bearerBox);
    QVBoxLayout* bearerOnStack = nullptr;
    QWidget* bearerOn = Stack(bearerOnStack);
    bearerOn->setObjectName(QStringLiteral("BearerOptions"));
    Visible(bearerOn, vm_, "BearerBars", [](const VM& v) { return v.BearerBars(); });
    bearerOnStack->addWidget(
        Row(Caption("PropBearerThickness", true),
            number(
                "1", "20", "1", "0", "BearerMultiplier", [](const VM& v) { return v.BearerMultiplier(); },
                [](VM& v, const auto& m) { v.SetBearerMultiplier(m); })));
    auto* frame = CheckBox("PropBearerFrame");
    Check(
        frame, vm_, "BearerFrame", [](const VM& v) { return v.BearerFrame(); },
        [](VM& v, bool on) { v.SetBearerFrame(on); });
    bearerOnStack->addWidget(frame);
    bearerStack->addWidget(bearerOn);
    add(
        bearer, "HasBearer", [](const VM& v) { return v.HasBearer(); }, "BearerGroup");

    add(
        Row(Caption("PropSubset"),
            ComboBox(
                vm_, "Code128SubsetOptions", [](const VM& v) { return v.Code128SubsetOptions(); }, "Code128SubsetIndex",
                [](const VM& v) { return v.Code128SubsetIndex(); }, [](VM& v, int i) { v.SetCode128SubsetIndex(i); })),
        "IsCode128", [](const VM& v) { return v.IsCode128(); }, "SubsetRow");

    QVBoxLayout* qrStack = nullptr;
    QWidget* qr = Stack(qrStack);
    qrStack->addWidget(
        Row(Caption("PropQrCorrection"),
            ComboBox(
                vm_, "QrCorrectionOptions", [](const VM& v) { return v.QrCorrectionOptions(); }, "QrCorrectionIndex",
                [](const VM& v) { return v.QrCorrectionIndex(); }, [](VM& v, int i) { v.SetQrCorrectionIndex(i); })));
    qrStack->addWidget(
        Row(Caption("PropQrModel"),
            ComboBox(
                vm_, "QrModelOptions", [](const VM& v) { return v.QrModelOptions(); }, "QrModelIndex",
                [](const VM& v) { return v.QrModelIndex(); }, [](VM& v, int i) { v.SetQrModelIndex(i); })));
    add(
        qr, "IsQr", [](const VM& v) { return v.IsQr(); }, "QrGroup");

    add(
        Row(Caption("PropDmShape"),
            ComboBox(
                vm_, "DataMatrixShapeOptions", [](const VM& v) { return v.DataMatrixShapeOptions(); },
                "DataMatrixShapeIndex", [](const VM& v) { return v.DataMatrixShapeIndex(); },
                [](VM& v, int i) { v.SetDataMatrixShapeIndex(i); })),
        "IsDataMatrix", [](const VM& v) { return v.IsDataMatrix(); }, "ShapeRow");

    QVBoxLayout* pdfStack = nullptr;
    QWidget* pdf = Stack(pdfStack);
    pdfStack->addWidget(Row(Caption("PropPdfSecurity"),
                            ComboBox(
                                vm_, "Pdf417SecurityOptions", [](const VM& v) { return v.Pdf417SecurityOptions(); },
                                "Pdf417SecurityIndex", [](const VM& v) { return v.Pdf417SecurityIndex(); },
                                [](VM& v, int i) { v.SetPdf417SecurityIndex(i); })));
    pdfStack->addWidget(Row(Caption("PropPdfColumns", true),
                            number(
                                "0", "30", "1", "0", "Pdf417Columns", [](const VM& v) { return v.Pdf417Columns(); },
                                [](VM& v, const auto& c) { v.SetPdf417Columns(c); })));
    auto* truncated = CheckBox("PropPdfTruncated");
    Check(
        truncated, vm_, "Pdf417Truncated", [](const VM& v) { return v.Pdf417Truncated(); },
        [](VM& v, bool on) { v.SetPdf417Truncated(on); });
    pdfStack->addWidget(truncated);
    add(
        pdf, "IsPdf417", [](const VM& v) { return v.IsPdf417(); }, "Pdf417Group");

    add(
        Row(Caption("PropMicroPdfMode"),
            number(
                "0", "33", "1", "0", "MicroPdf417Mode", [](const VM& v) { return v.MicroPdf417Mode(); },
                [](VM& v, const auto& m) { v.SetMicroPdf417Mode(m); })),
        "IsMicroPdf417", [](const VM& v) { return v.IsMicroPdf417(); }, "MicroPdfModeRow");
    add(
        Row(Caption("PropRowHeight", true),
            number(
                "1", "30", "1", "0", "RowHeightModules", [](const VM& v) { return v.RowHeightModules(); },
                [](VM& v, const auto& r) { v.SetRowHeightModules(r); })),
        "HasRowHeight", [](const VM& v) { return v.HasRowHeight(); }, "RowHeightRow");
    add(
        Row(Caption("PropAztecCorrection", true),
            number(
                "0", "99", "1", "0", "AztecCorrection", [](const VM& v) { return v.AztecCorrection(); },
                [](VM& v, const auto& c) { v.SetAztecCorrection(c); })),
        "IsAztec", [](const VM& v) { return v.IsAztec(); }, "AztecRow");
    add(
        Row(Caption("PropMaxiMode"),
            ComboBox(
                vm_, "MaxiCodeModeOptions", [](const VM& v) { return v.MaxiCodeModeOptions(); }, "MaxiCodeModeIndex",
                [](const VM& v) { return v.MaxiCodeModeIndex(); }, [](VM& v, int i) { v.SetMaxiCodeModeIndex(i); })),
        "IsMaxiCode", [](const VM& v) { return v.IsMaxiCode(); }, "MaxiModeRow");
    add(
        Row(Caption("PropDataBarSegments", true),
            number(
                "2", "20", "2", "0", "DataBarSegments", [](const VM& v) { return v.DataBarSegments(); },
                [](VM& v, const auto& s) { v.SetDataBarSegments(s); })),
        "IsDataBarStacked", [](const VM& v) { return v.IsDataBarStacked(); }, "SegmentsRow");

    list->addWidget(group);
}

void PropertiesView::BuildImage(QVBoxLayout* list)
{
    QVBoxLayout* stack = nullptr;
    QWidget* group = Stack(stack);
    group->setObjectName(QStringLiteral("ImageGroup"));
    Visible(group, vm_, "IsImage", [](const VM& v) { return v.IsImage(); });
    Enabled(group, vm_, "IsEditable", [](const VM& v) { return v.IsEditable(); });
    stack->addWidget(Section("PropSectionImage"));

    auto* file = new ElidedLabel;
    file->setProperty("cls", QStringLiteral("label"));
    file->setObjectName(QStringLiteral("ImageFileName"));
    Follow(vm_, "ImageFileName", file, [file, this] { file->SetFullText(vm_.ImageFileName()); });
    stack->addWidget(Row(Caption("PropImageFile"), file));

    changeImageButton_ = new QPushButton;
    changeImageButton_->setObjectName(QStringLiteral("ChangeImageButton"));
    KeyText(changeImageButton_, "PropChangeImage");
    Controls::ButtonIcon::Set(changeImageButton_, Assets::IconKey::IconImage);
    connect(changeImageButton_, &QPushButton::clicked, this, [this] { vm_.ChangeImage(); });
    stack->addWidget(changeImageButton_);

    auto* resize = new QComboBox;
    resize->setObjectName(QStringLiteral("ImageResizeBox"));
    Combo(
        resize, vm_, "ImageResizeOptions", [](const VM& v) { return v.ImageResizeOptions(); }, "ImageResizeIndex",
        [](const VM& v) { return v.ImageResizeIndex(); }, [](VM& v, int i) { v.SetImageResizeIndex(i); });
    stack->addWidget(Row(Caption("PropImageResize"), resize));
    auto* dithering = new QComboBox;
    dithering->setObjectName(QStringLiteral("DitheringBox"));
    Combo(
        dithering, vm_, "DitheringOptions", [](const VM& v) { return v.DitheringOptions(); }, "DitheringIndex",
        [](const VM& v) { return v.DitheringIndex(); }, [](VM& v, int i) { v.SetDitheringIndex(i); });
    stack->addWidget(Row(Caption("PropDithering"), dithering));
    auto* threshold = Box("1", "254", "8", "0");
    Number(
        threshold, vm_, "ImageThreshold", [](const VM& v) { return v.ImageThreshold(); },
        [](VM& v, const auto& t) { v.SetImageThreshold(t); });
    QWidget* thresholdRow = Row(Caption("PropThreshold"), threshold);
    thresholdRow->setObjectName(QStringLiteral("ThresholdRow"));
    Visible(thresholdRow, vm_, "IsThresholdDithering", [](const VM& v) { return v.IsThresholdDithering(); });
    stack->addWidget(thresholdRow);

    auto sliderRow = [&](const char* key, const char* property, auto read, auto write, const char* name) {
        auto* cell = new QWidget;
        auto* grid = new QHBoxLayout(cell);
        grid->setContentsMargins(0, 0, 0, 0);
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QLatin1String(name));
        slider->setRange(-100, 100);
        slider->setSingleStep(5);
        slider->setPageStep(5);
        slider->setTickInterval(5);
        auto* number = Caption();
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        number->setFixedWidth(44);
        Follow(vm_, property, slider, [slider, number, this, read] {
            const auto value = read(vm_);
            const QSignalBlocker block(slider);
            slider->setValue(value ? ViewModels::PropertiesNumbers::WholePart(*value) : 0);
            number->setText(value ? value->ToPlainString() : QString());
        });
        // Snaps to the ticks, like the user expects of a stepped slider.
        connect(slider, &QSlider::valueChanged, slider, [this, write, slider](int position) {
            const int snapped = static_cast<int>(std::lround(position / 5.0)) * 5;
            if (snapped != position) {
                const QSignalBlocker block(slider);
                slider->setValue(snapped);
            }
            write(vm_, Core::Decimal(snapped));
        });
        grid->addWidget(slider, 1);
        grid->addWidget(number);
        stack->addWidget(Row(Caption(key), cell));
    };
    sliderRow(
        "ImageBrightness", "ImageBrightness", [](const VM& v) { return v.ImageBrightness(); },
        [](VM& v, const Core::Decimal& b) { v.SetImageBrightness(b); }, "BrightnessSlider");
    sliderRow(
        "ImageContrast", "ImageContrast", [](const VM& v) { return v.ImageContrast(); },
        [](VM& v, const Core::Decimal& c) { v.SetImageContrast(c); }, "ContrastSlider");
    auto* invert = CheckBox("ImageInvert");
    Check(
        invert, vm_, "ImageInvert", [](const VM& v) { return v.ImageInvert(); },
        [](VM& v, bool on) { v.SetImageInvert(on); });
    stack->addWidget(invert);

    stack->addWidget(Section("ImageHowItPrints"));
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("PreviewFrame"));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(6, 6, 6, 6);
    auto* picture = new FittedPreview;
    picture->setObjectName(QStringLiteral("ImagePreview"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    frameLayout->addWidget(picture);
    Follow(vm_, "ImagePreview", frame, [frame, picture, this] {
        const auto& preview = vm_.ImagePreview();
        frame->setVisible(preview.has_value());
        picture->SetImage(preview ? Controls::MonoImages::ToBitmap(*preview, true) : QImage());
    });
    stack->addWidget(frame);
    stack->addWidget(Note("hint", "ImagePreviewNote"));
    list->addWidget(group);
}

void PropertiesView::BuildShape(QVBoxLayout* list)
{
    QVBoxLayout* stack = nullptr;
    QWidget* group = Stack(stack);
    group->setObjectName(QStringLiteral("ShapeGroup"));
    Visible(group, vm_, "IsShape", [](const VM& v) { return v.IsShape(); });
    Enabled(group, vm_, "IsEditable", [](const VM& v) { return v.IsEditable(); });
    stack->addWidget(Section("PropSectionShape"));
    auto* thicknessCaption = Caption();
    Text(thicknessCaption, vm_, "LabelThickness", [](const VM& v) { return v.LabelThickness(); });
    auto* thickness = LengthBox(vm_, "0.01", "100");
    Number(
        thickness, vm_, "Thickness", [](const VM& v) { return v.Thickness(); },
        [](VM& v, const auto& t) { v.SetThickness(t); });
    stack->addWidget(Row(thicknessCaption, thickness));
    auto* radiusCaption = Caption();
    Text(radiusCaption, vm_, "LabelCornerRadius", [](const VM& v) { return v.LabelCornerRadius(); });
    auto* radius = LengthBox(vm_, "0", "100");
    Number(
        radius, vm_, "CornerRadius", [](const VM& v) { return v.CornerRadius(); },
        [](VM& v, const auto& r) { v.SetCornerRadius(r); });
    QWidget* radiusRow = Row(radiusCaption, radius);
    radiusRow->setObjectName(QStringLiteral("CornerRadiusRow"));
    Visible(radiusRow, vm_, "IsRectangle", [](const VM& v) { return v.IsRectangle(); });
    stack->addWidget(radiusRow);
    auto* filled = CheckBox("PropFilled");
    filled->setObjectName(QStringLiteral("FilledBox"));
    Check(
        filled, vm_, "Filled", [](const VM& v) { return v.Filled(); }, [](VM& v, bool on) { v.SetFilled(on); });
    stack->addWidget(filled);
    list->addWidget(group);
}

void PropertiesView::BuildLine(QVBoxLayout* list)
{
    QVBoxLayout* stack = nullptr;
    QWidget* group = Stack(stack);
    group->setObjectName(QStringLiteral("LineGroup"));
    Visible(group, vm_, "IsLine", [](const VM& v) { return v.IsLine(); });
    Enabled(group, vm_, "IsEditable", [](const VM& v) { return v.IsEditable(); });
    stack->addWidget(Section("PropSectionLine"));
    auto* caption = Caption();
    Text(caption, vm_, "LabelThickness", [](const VM& v) { return v.LabelThickness(); });
    auto* thickness = LengthBox(vm_, "0.01", "100");
    Number(
        thickness, vm_, "Thickness", [](const VM& v) { return v.Thickness(); },
        [](VM& v, const auto& t) { v.SetThickness(t); });
    stack->addWidget(Row(caption, thickness));
    list->addWidget(group);
}

}  // namespace TarelBarcode::UI::Views
