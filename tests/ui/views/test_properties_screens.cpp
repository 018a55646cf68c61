// The panel for each object kind as a user sees it; under Xvfb the pictures are kept as artefacts.
#include "PropertiesViewFixture.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTabWidget>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;

namespace {

class PropertiesScreens : public PropertiesViewTest {};

TEST_F(PropertiesScreens, EveryKindHasATidyPanel)
{
    auto date = std::make_unique<Core::CurrentDateVariable>();
    date->Name = QStringLiteral("Today");
    doc.Variables.emplace_back(std::move(date));

    QImage ramp(96, 32, QImage::Format_RGB32);
    for (int x = 0; x < ramp.width(); ++x)
        for (int y = 0; y < ramp.height(); ++y) ramp.setPixel(x, y, qRgb(x * 2 + y, x * 2 + y, x * 2 + y));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ramp.save(&buffer, "PNG");
    Core::EmbeddedResource resource;
    resource.FileName = QStringLiteral("logo-ramp.png");
    resource.Data = png;
    doc.Resources.push_back(resource);

    struct Shot {
        const char* file;
        std::function<Core::LabelObject&()> make;
        int tab;
    } shots[] = {
        {"props-rectangle", [this]() -> Core::LabelObject& { return Add<Core::RectangleObject>(); }, -1},
        {"props-ellipse", [this]() -> Core::LabelObject& { return Add<Core::EllipseObject>(); }, -1},
        {"props-line", [this]() -> Core::LabelObject& { return Add<Core::LineObject>(); }, -1},
        {"props-inverse", [this]() -> Core::LabelObject& { return Add<Core::InverseObject>(); }, -1},
        {"props-group",
         [this]() -> Core::LabelObject& {
             auto& g = Add<Core::GroupObject>();
             g.Children.emplace_back(std::make_unique<Core::RectangleObject>());
             g.Children.emplace_back(std::make_unique<Core::LineObject>());
             return g;
         },
         -1},
        {"props-barcode-code128",
         [this]() -> Core::LabelObject& {
             auto& b = Add<Core::BarcodeObject>();
             b.Source = Core::ValueSource::Fixed(QStringLiteral("TAREL 128"));
             return b;
         },
         -1},
        {"props-barcode-itf14-problem",
         [this]() -> Core::LabelObject& {
             auto& b = Add<Core::BarcodeObject>();
             b.Symbology = Core::Symbology::Itf14;
             b.Source = Core::ValueSource::Fixed(QStringLiteral("12A"));
             b.BearerBar->Mode = Core::BearerBarMode::Variable;
             return b;
         },
         -1},
        {"props-barcode-maxicode",
         [this]() -> Core::LabelObject& {
             auto& b = Add<Core::BarcodeObject>();
             b.Symbology = Core::Symbology::MaxiCode;
             b.Source = Core::ValueSource::Variable(QStringLiteral("Today"));
             return b;
         },
         -1},
        {"props-image",
         [this, id = resource.Id]() -> Core::LabelObject& {
             auto& i = Add<Core::ImageObject>();
             i.ResourceId = id;
             i.Dithering = Core::DitheringMode::Threshold;
             return i;
         },
         -1},
        {"props-text-data",
         [this]() -> Core::LabelObject& {
             auto& t = Add<Core::TextObject>();
             t.Source = Core::ValueSource::Fixed(QStringLiteral("Lot\x1D"
                                                                "42"));
             return t;
         },
         0},
        {"props-text-style", [this]() -> Core::LabelObject& { return Add<Core::TextObject>(); }, 1},
        {"props-text-position", [this]() -> Core::LabelObject& { return Add<Core::TextObject>(); }, 2},
        {"props-text-general", [this]() -> Core::LabelObject& { return Add<Core::TextObject>(); }, 3},
    };
    // Under xvfb-run the pictures go to the artefacts folder.
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.file);
        Select(s.make());
        if (s.tab >= 0) view->TextTabs()->setCurrentIndex(s.tab);
        // Rows shown and hidden by the new object settle in a few passes of layout requests.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        const QImage shot = SavePicture(*view, QLatin1String(s.file));
        EXPECT_EQ(shot.size(), view->size());
    }
}

}  // namespace
