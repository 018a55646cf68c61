// The image, outline-and-fill and line groups of the object list, each over its kind's part.
#include "ui/views/properties/ObjectKindGroups.h"

#include "ui/assets/Icons.h"
#include "ui/controls/MonoImages.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/views/common/ElidedLabel.h"
#include "ui/views/properties/PropertiesViewParts.h"

#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QSlider>

namespace TarelBarcode::UI::Views::PropertiesParts {

using VM = PropertiesViewModel;

namespace {

// The row of a line's thickness, captioned in the label's unit.
template <class P>
QWidget* ThicknessRow(PropertiesViewModel& vm, const P& thickness)
{
    // The text of the caption and the bounds "0.01" and "100" are the same for shapes and lines.
    // Only the thickness property differs in type, hence the template.
    return Row(Bind::Label(Caption(), TAREL_GET(vm, LabelThickness)),
               Bind::Number(LengthBox(vm, "0.01", "100"), thickness));
}

// The printed picture as large as the column lets it be, at most 160 high; each dot stays a sharp
// block (no smoothing), and a wide picture never widens the panel.
class FittedPreview : public QLabel {
public:
    void SetImage(const QImage& image)
    {
        image_ = image;
        // The height hints depend on the image, so the layout has to ask for them again once it
        // changes.
        updateGeometry();
        Fit();
    }
    // QLabel would report the pixmap's own size here, and the panel could then not shrink below
    // the last picture. A constant width also keeps Fit's setPixmap from feeding back into the
    // layout.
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
    // Gives the height that keeps the proportions at this width, capped by 160 and by the image's
    // own height, so a small picture is not enlarged. A 400 by 200 image gets 100 at width 200,
    // and 160 rather than 200 at width 400. The floor of 1 keeps a very flat image visible: 1000
    // by 2 at width 200 would divide down to 0.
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
        // Works the width back from the height, since the cap may have cut it: 400 by 200 in a 400
        // wide label has height 160 and so width 320.
        const int fitted = std::max(1, std::min(width(), image_.width() * height / std::max(1, image_.height())));
        const QSize size(fitted, height);
        if (!pixmap().isNull() && pixmap().size() == size) return;
        // The size already carries the proportions up to rounding, so the aspect ratio can be
        // ignored here.
        setPixmap(QPixmap::fromImage(image_.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    }

    // Kept at full size so that each refit scales from the original dots, not from an already
    // scaled pixmap.
    QImage image_;
};

}  // namespace

void AddImageGroup(PropertiesViewModel& vm, QVBoxLayout* list)
{
    QVBoxLayout* stack = nullptr;
    Group(list, stack, "ImageGroup", "PropSectionImage", TAREL_GET(vm, IsImage), TAREL_GET(vm, IsEditable));
    ViewModels::ImagePropertiesViewModel& image = vm.Image();

    auto* file = new ElidedLabel;
    Styles::SetStyleClasses(file, QStringLiteral("label"));
    file->setObjectName(QStringLiteral("ImageFileName"));
    // The lambda holds the view model by reference, so the model must outlive the label. The same
    // goes for the button and the preview below.
    Bind::Follow(
        file, image, [file, &image] { file->SetFullText(image.ImageFileName()); },
        &ViewModels::ImagePropertiesViewModel::ImageFileNameChanged);
    stack->addWidget(Row(Caption("PropImageFile"), file));

    auto* changeImage = new QPushButton;
    changeImage->setObjectName(QStringLiteral("ChangeImageButton"));
    Bind::Text(changeImage, QStringLiteral("PropChangeImage"));
    Controls::ButtonIcon::Set(changeImage, Assets::IconKey::IconImage);
    QObject::connect(changeImage, &QPushButton::clicked, changeImage, [&image] { image.ChangeImage(); });
    stack->addWidget(changeImage);

    auto* resize = ChoiceBox();
    resize->setObjectName(QStringLiteral("ImageResizeBox"));
    Bind::Choice(resize, TAREL_GET(image, ImageResizeOptions), TAREL_PROP(image, ImageResizeIndex));
    stack->addWidget(WideRow(Caption("PropImageResize"), resize));
    auto* dithering = ChoiceBox();
    dithering->setObjectName(QStringLiteral("DitheringBox"));
    Bind::Choice(dithering, TAREL_GET(image, DitheringOptions), TAREL_PROP(image, DitheringIndex));
    stack->addWidget(WideRow(Caption("PropDithering"), dithering));
    auto* threshold = Box("1", "254", "8", "0");
    Bind::Number(threshold, TAREL_PROP(image, ImageThreshold));
    QWidget* thresholdRow = Row(Caption("PropThreshold"), threshold);
    thresholdRow->setObjectName(QStringLiteral("ThresholdRow"));
    // Bound to the whole row, so the caption disappears together with the box when another
    // dithering is chosen.
    Bind::Visible(thresholdRow, TAREL_GET(image, IsThresholdDithering));
    stack->addWidget(thresholdRow);

    // Builds one slider with its number beside it. The inner lambdas copy the property because
    // they run long after this call has returned, while stack is only used during it.
    auto sliderRow = [&](const char* key, const auto& property, const char* name) {
        auto* cell = new QWidget;
        auto* grid = new QHBoxLayout(cell);
        grid->setContentsMargins(0, 0, 0, 0);
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QLatin1String(name));
        slider->setRange(-100, 100);
        // Keys and wheel move by whole ticks, but a drag can stop between them, and so can a step
        // from an off-tick value: 12 goes to 17, which the handler below turns into 15.
        slider->setSingleStep(5);
        slider->setPageStep(5);
        slider->setTickInterval(5);
        auto* number = Caption();
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A fixed width keeps the slider's length steady as the text changes between, say, 0 and
        // -100.
        number->setFixedWidth(44);
        Bind::Follow(slider, property, [slider, number, property] {
            const auto& value = property.Value();
            // Without the block, showing a model value would run the handler below and write it
            // back snapped, turning a stored 12 into 10 with no action by the user.
            const QSignalBlocker block(slider);
            slider->setValue(value ? ViewModels::PropertiesNumbers::WholePart(*value) : 0);
            // The text shows the exact value while the slider takes its whole part. With no value
            // the slider rests at 0 and the text is empty, which tells it from a real 0.
            number->setText(value ? value->ToPlainString() : QString());
        });
        // Snaps to the ticks, like the user expects of a stepped slider.
        QObject::connect(slider, &QSlider::valueChanged, slider, [property, slider](int position) {
            // Rounds to the nearest multiple of 5: 12 becomes 10, 13 becomes 15 and -13 becomes
            // -15.
            const int snapped = static_cast<int>(std::lround(position / 5.0)) * 5;
            if (snapped != position) {
                // Moving the handle would otherwise re-enter this handler and assign the value
                // twice.
                const QSignalBlocker block(slider);
                slider->setValue(snapped);
            }
            property.Assign(Core::Decimal(snapped));
        });
        grid->addWidget(slider, 1);
        grid->addWidget(number);
        stack->addWidget(Row(Caption(key), cell));
    };
    sliderRow("ImageBrightness", TAREL_PROP(image, ImageBrightness), "BrightnessSlider");
    sliderRow("ImageContrast", TAREL_PROP(image, ImageContrast), "ContrastSlider");

    auto* invert = CheckBox("ImageInvert");
    Bind::Check(invert, TAREL_PROP(image, ImageInvert));
    stack->addWidget(invert);

    stack->addWidget(Section("ImageHowItPrints"));
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("PreviewFrame"));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(6, 6, 6, 6);
    auto* picture = new FittedPreview;
    picture->setObjectName(QStringLiteral("ImagePreview"));
    picture->setAlignment(Qt::AlignCenter);
    // Ignored makes the layout disregard the hinted width of 16 and give the picture the whole
    // column; the height then follows from that width.
    picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    frameLayout->addWidget(picture);
    Bind::Follow(
        frame, image,
        [frame, picture, &image] {
            const auto& preview = image.ImagePreview();
            // Without a preview the frame is hidden too, so no empty border remains, and the null
            // image clears the label.
            frame->setVisible(preview.has_value());
            picture->SetImage(preview ? Controls::MonoImages::ToBitmap(*preview, true) : QImage());
        },
        &ViewModels::ImagePropertiesViewModel::ImagePreviewChanged);
    stack->addWidget(frame);
    stack->addWidget(Form::Wrapping(QStringLiteral("hint"), QStringLiteral("ImagePreviewNote"), {}, Qt::AutoText));
}

void AddShapeGroup(PropertiesViewModel& vm, QVBoxLayout* list)
{
    QVBoxLayout* stack = nullptr;
    Group(list, stack, "ShapeGroup", "PropSectionShape", TAREL_GET(vm, IsShape), TAREL_GET(vm, IsEditable));
    ViewModels::ShapePropertiesViewModel& shape = vm.Shape();
    stack->addWidget(ThicknessRow(vm, TAREL_PROP(shape, Thickness)));
    QWidget* radiusRow = Row(Bind::Label(Caption(), TAREL_GET(vm, LabelCornerRadius)),
                             Bind::Number(LengthBox(vm, "0", "100"), TAREL_PROP(shape, CornerRadius)));
    radiusRow->setObjectName(QStringLiteral("CornerRadiusRow"));
    // The group serves other shapes as well, so the radius row is shown for rectangles only.
    Bind::Visible(radiusRow, TAREL_GET(vm, IsRectangle));
    stack->addWidget(radiusRow);
    auto* filled = CheckBox("PropFilled");
    filled->setObjectName(QStringLiteral("FilledBox"));
    Bind::Check(filled, TAREL_PROP(shape, Filled));
    stack->addWidget(filled);
}

void AddLineGroup(PropertiesViewModel& vm, QVBoxLayout* list)
{
    QVBoxLayout* stack = nullptr;
    Group(list, stack, "LineGroup", "PropSectionLine", TAREL_GET(vm, IsLine), TAREL_GET(vm, IsEditable));
    ViewModels::LinePropertiesViewModel& line = vm.Line();
    // The line has its own thickness property, separate from the shape's, though both use the same
    // row.
    stack->addWidget(ThicknessRow(vm, TAREL_PROP(line, Thickness)));
}

}  // namespace TarelBarcode::UI::Views::PropertiesParts
