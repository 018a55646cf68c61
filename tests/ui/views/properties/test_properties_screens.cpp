// The panel for each object kind as a user sees it; under Xvfb the pictures are kept as artefacts.
#include "PropertiesViewFixture.h"
#include "support/Widgets.h"
#include "ui/views/mainview/MainView.h"

#include <QAbstractScrollArea>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;

namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class PropertiesScreens : public PropertiesViewTest {};

// Every shown widget that reaches past its parent's area (the panel scrolls only downwards), and
// every scroll area whose content is wider than its viewport; empty when nothing is cut off.
QStringList Clipped(QWidget* root)
{
    QStringList clipped;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // isVisibleTo() asks whether the widget would show along with root, so it also works
        // before root is on screen. Windows are skipped because their geometry is in screen
        // coordinates, not in the parent's.
        if (!w->isVisibleTo(root) || w->isWindow()) continue;
        QWidget* parent = w->parentWidget();
        const QRect area = parent->rect();
        // geometry() is in the parent's coordinates, so it can be compared with the parent's
        // rect() directly.
        const QRect g = w->geometry();
        // True when the parent is the viewport of a scroll area. Content there may run on below
        // the edge, since the user can scroll to it, but must still fit across.
        const bool scrolled = qobject_cast<QAbstractScrollArea*>(parent->parentWidget())
            && parent == static_cast<QAbstractScrollArea*>(parent->parentWidget())->viewport();
        // right() is the last column inside the rectangle: in a parent 300 wide, a child at 0 may
        // be 300 wide (right edge 299) but not 301.
        const bool across = g.left() >= area.left() && g.right() <= area.right();
        const bool down = scrolled || (g.top() >= area.top() && g.bottom() <= area.bottom());
        if (!across || !down)
            clipped << QStringLiteral("%1 (%2) in %3")
                           .arg(w->objectName(), QLatin1String(w->metaObject()->className()), parent->objectName());
        // Inside this condition, area is the scroll area and hides the rectangle of the same name
        // above.
        if (auto* area = qobject_cast<QScrollArea*>(w);
            area && area->widget() && area->widget()->width() > area->viewport()->width())
            clipped << QStringLiteral("content of %1").arg(w->objectName());
    }
    return clipped;
}

// Shows each object kind in every look and at two window sizes, and fails on any widget that is
// cut off.
TEST_F(PropertiesScreens, EveryKindHasATidyPanel)
{
    // The MaxiCode case below takes its value from this variable by name.
    auto date = std::make_unique<Core::CurrentDateVariable>();
    date->Name = QStringLiteral("Today");
    doc.Variables.emplace_back(std::move(date));

    // A grey ramp from 0 to 221 (95 * 2 + 31), so that no level passes 255 and dithering has many
    // shades to work on.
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
    // The document gets a copy; the local one stays usable for its Id, which the image cases
    // capture below.
    doc.Resources.push_back(resource);
    // A picture much wider than the column.
    QByteArray widePng;
    QBuffer wideBuffer(&widePng);
    wideBuffer.open(QIODevice::WriteOnly);
    ramp.scaled(640, 200).save(&wideBuffer, "PNG");
    Core::EmbeddedResource wide;
    wide.FileName = QStringLiteral("a-very-long-file-name-for-a-wide-company-logo.png");
    wide.Data = widePng;
    doc.Resources.push_back(wide);

    // make adds a new object each time it is called, once for every size and look. A tab of -1
    // means that no text tab has to be chosen.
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
             // ITF-14 takes digits only, so the letter makes the panel show its problem message.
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
        {"props-image-wide",
         [this, id = wide.Id]() -> Core::LabelObject& {
             auto& i = Add<Core::ImageObject>();
             i.ResourceId = id;
             return i;
         },
         -1},
        {"props-text-data",
         [this]() -> Core::LabelObject& {
             auto& t = Add<Core::TextObject>();
             // The literal is split because a hex escape takes in all the hex digits that follow:
             // without the break, "42" would be read as part of the character's code.
             t.Source = Core::ValueSource::Fixed(QStringLiteral("Lot\x1D"
                                                                "42"));
             return t;
         },
         0},
        {"props-text-style", [this]() -> Core::LabelObject& { return Add<Core::TextObject>(); }, 1},
        {"props-text-position", [this]() -> Core::LabelObject& { return Add<Core::TextObject>(); }, 2},
        {"props-text-general", [this]() -> Core::LabelObject& { return Add<Core::TextObject>(); }, 3},
    };
    // In the main view's properties column, at the window's default size and at 1100 by 720, in
    // both languages and the light, night and high-contrast skins; under xvfb-run the pictures go
    // to the artefacts folder. The column owns the panel from here on.
    ScriptedModel host;
    UI::Views::MainView main(host, host.Main());
    // The plain pointer is taken before release() empties view; from then on the panel is reached
    // only through it.
    UI::Views::PropertiesView* panel = view.get();
    main.SetPropertiesPanel(view.release());
    for (const QSize size : {QSize(1280, 760), SmallWindow}) {
        main.resize(size);
        main.show();
        // Only the small size adds to the name, so the pictures of the two sizes don't overwrite
        // each other.
        const QString sizeName = size == SmallWindow ? QStringLiteral("-1100") : QString();
        for (const Look& look : EveryLook()) {
            // Needs a name so that it lasts until the end of the loop body; an unnamed object
            // would be gone before the first picture.
            const UseLook used(look);
            for (const Shot& s : shots) {
                const QString name = QLatin1String(s.file) + sizeName + look.Suffix;
                SCOPED_TRACE(name.toStdString());
                Select(s.make());
                if (s.tab >= 0) Child<QTabWidget>(*panel, QStringLiteral("TextTabs"))->setCurrentIndex(s.tab);
                // Rows shown and hidden by the new object settle in a few passes of layout requests.
                for (int i = 0; i < 5; ++i) QApplication::processEvents();
                // The list of clipped widgets goes into the failure message, so a broken layout
                // can be found without opening the picture.
                const QStringList clipped = Clipped(panel);
                EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QStringLiteral("; ")).toStdString();
                const QImage shot = TarelBarcode::Testing::CheckedPicture(*panel, name);
                EXPECT_EQ(shot.size(), panel->size());
            }
        }
    }
}

// The file name is cut with "…" and the preview is fitted to the column, whatever the picture's width.
TEST_F(PropertiesScreens, TheImagePreviewFitsTheColumn)
{
    // More than twice the width of the panel below, so the preview has to be scaled down to fit.
    QImage wide(640, 200, QImage::Format_RGB32);
    wide.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    wide.save(&buffer, "PNG");
    Core::EmbeddedResource resource;
    resource.FileName = QStringLiteral("a-very-long-file-name-for-a-wide-company-logo.png");
    resource.Data = png;
    doc.Resources.push_back(resource);
    auto& image = Add<Core::ImageObject>();
    image.ResourceId = resource.Id;
    // Sized before the image is selected, so the preview is first built for the narrow column.
    view->resize(299, 760);
    Select(image);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    auto* preview = Find<QLabel>("ImagePreview");
    auto* frame = Find("PreviewFrame");
    ASSERT_TRUE(preview->isVisibleTo(view.get()));
    // The two bounds work together: the preview must not be wider than its frame, yet must fill
    // more than half of it, so a tiny picture fails too.
    EXPECT_LE(preview->pixmap().width(), frame->width());
    EXPECT_GT(preview->pixmap().width(), frame->width() / 2) << "as large as the column lets it be";
    auto* file = Find<QLabel>("ImageFileName");
    // 0x2026 is the single character "…", not three dots. The tooltip must still give the full
    // name.
    EXPECT_TRUE(file->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(file->toolTip(), resource.FileName);
}

}  // namespace
