#include "SampleWindow.h"
#include "StylesApp.h"
#include "support/PictureChecks.h"
#include "support/TestPaths.h"

#include "ui/styles/Skins.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>

using namespace TarelBarcode::UI::Styles;
using TarelBarcode::Core::EnumName;
using TarelBarcode::Core::IsDefined;
using TarelBarcode::UI::Assets::Icon;
using TarelBarcode::UI::Assets::IconCount;
using TarelBarcode::UI::Assets::IconKey;
using TarelBarcode::UI::Assets::IconName;

namespace {

QString ArtefactPath(const QString& name)
{
    QDir().mkpath(TarelBarcode::Testing::ArtefactsFolder());
    return TarelBarcode::Testing::ArtefactsFolder() + u'/' + name;
}

// Collects warnings while alive: a style sheet Qt cannot read is reported only this way.
class WarningLog {
public:
    WarningLog() { previous_ = qInstallMessageHandler(&WarningLog::Handler); }
    ~WarningLog() { qInstallMessageHandler(previous_); }
    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }

private:
    static void Handler(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg) Lines() << message;
    }
    QtMessageHandler previous_ = nullptr;
};

// The most frequent colour of an image is its background; its text is the pixel that stands out most.
std::pair<QColor, QColor> BackgroundAndText(const QImage& shot)
{
    QMap<QRgb, int> counts;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) ++counts[shot.pixel(x, y) | 0xFF000000u];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) most = it.value(), background = it.key();
    QColor text = QColor::fromRgb(background);
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = ContrastRatio(QColor::fromRgb(it.key()), QColor::fromRgb(background));
        if (ratio > best) best = ratio, text = QColor::fromRgb(it.key());
    }
    return {QColor::fromRgb(background), text};
}

class StyleSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Skins::Apply(AppSkin::TarelLight);
        sample.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(sample.window.get()));
    }
    void TearDown() override { Skins::Apply(AppSkin::TarelLight); }

    // The widget as it shows inside the window, with whatever is painted behind it.
    QImage Shot(QWidget* w)
    {
        QApplication::processEvents();
        const QRect area(w->mapTo(sample.window.get(), QPoint(0, 0)), w->size());
        return sample.window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    }

    QApplication& app = StylesApp();  // before the window
    SampleWindow sample;
};

TEST_F(StyleSheetTest, EveryReferenceResolvesAndTheSheetParsesInEverySkin)
{
    WarningLog log;
    WarningLog::Lines().clear();
    for (AppSkin skin : Skins::All()) {
        Skins::Apply(skin);
        EXPECT_FALSE(qApp->styleSheet().contains(QLatin1Char('@'))) << EnumName(skin).toStdString();
        sample.window->repaint();
        QApplication::processEvents();
    }
    EXPECT_TRUE(WarningLog::Lines().isEmpty()) << WarningLog::Lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(StyleSheetTest, IconSizesFollowTheButtonKind)
{
    EXPECT_EQ(sample.big->iconSize(), QSize(28, 28));
    EXPECT_EQ(sample.disabledBig->iconSize(), QSize(28, 28));
    EXPECT_EQ(sample.small->iconSize(), QSize(16, 16));
    // A button icon keeps the size it was given, whatever the sheet says for its kind.
    EXPECT_EQ(sample.accent->iconSize(), QSize(16, 16));
}

TEST_F(StyleSheetTest, ASkinChangeRestylesOpenWidgetsAndTheCheckedTintStaysFixed)
{
    const QColor tint(0x22, 0xC3, 0xE6);
    for (AppSkin skin : {AppSkin::TarelLight, AppSkin::TarelNight, AppSkin::Sand}) {
        SCOPED_TRACE(EnumName(skin).toStdString());
        Skins::Apply(skin);
        const SkinPalette& p = Skins::CurrentPalette();
        // A corner pixel of the panel header is its background.
        EXPECT_EQ(Shot(sample.panelHeader).pixelColor(2, 2), p.Surface);
        // The separator on the right of a ribbon group.
        const QImage group = Shot(sample.group);
        EXPECT_EQ(group.pixelColor(group.width() - 1, group.height() / 2), p.Line);
        // The checked toggle: 20 % of the fixed cyan over the ribbon.
        const QColor expected = Skins::Mix(p.Ribbon, tint, 0x33 / 255.0);
        const QColor seen = Shot(sample.checked).pixelColor(sample.checked->width() - 3, sample.checked->height() / 2);
        EXPECT_NEAR(seen.red(), expected.red(), 2);
        EXPECT_NEAR(seen.green(), expected.green(), 2);
        EXPECT_NEAR(seen.blue(), expected.blue(), 2);
        EXPECT_EQ(sample.small->palette().color(QPalette::ButtonText), p.Ink);
    }
}

TEST_F(StyleSheetTest, TextOnTheRibbonAndPanelsIsLegibleInEverySkin)
{
    for (AppSkin skin : Skins::All()) {
        Skins::Apply(skin);
        const struct {
            const char* name;
            QWidget* widget;
        } probes[] = {
            {"small ribbon button", sample.small},     {"large ribbon button", sample.big},
            {"checked ribbon toggle", sample.checked}, {"group caption", sample.groupLabel},
            {"checked language", sample.langOn},       {"unchecked language", sample.langOff},
            {"panel title", sample.panelTitle},        {"panel toggle", sample.panelToggle},
            {"panel text", sample.panelText},          {"panel hint", sample.panelHint},
            {"accent button", sample.accent},          {"plain button", sample.plain},
        };
        for (const auto& probe : probes) {
            SCOPED_TRACE(EnumName(skin).toStdString() + ": " + probe.name);
            QImage shot = Shot(probe.widget);
            // Measure the text, not the icon: icons keep their own colours; the large button's text lies below it.
            if (probe.widget == sample.big) shot = shot.copy(0, shot.height() - 18, shot.width(), 18);
            if (probe.widget == sample.small || probe.widget == sample.checked || probe.widget == sample.accent
                || probe.widget == sample.plain)
                shot = shot.copy(shot.width() / 2, 0, shot.width() / 2, shot.height());
            const auto [background, text] = BackgroundAndText(shot);
            EXPECT_GE(ContrastRatio(background, text), MinimumTextContrast)
                << background.name().toStdString() << " / " << text.name().toStdString();
        }
        const QString name = QStringLiteral("sample-window-") + EnumName(skin);
        const QImage shot = TarelBarcode::Testing::TakeUnblank([&] { return sample.window->grab().toImage(); });
        const QStringList faults = TarelBarcode::Testing::LayoutFaults(*sample.window, name);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        TarelBarcode::Testing::ExpectLegible(*sample.window, shot, name);
        TarelBarcode::Testing::ExpectRegionColour(shot,
                                                  TarelBarcode::Testing::RegionOf(*sample.window, *sample.panelHeader),
                                                  Skins::CurrentPalette().Surface, QStringLiteral("the panel header"));
        TarelBarcode::Testing::SaveChecked(shot, ArtefactPath(name + QStringLiteral(".png")));
    }
}

// An unchecked radio button or check box shows its ring against the window in every skin.
TEST_F(StyleSheetTest, RadioAndCheckRingsShowInEverySkin)
{
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* radio = new QRadioButton(QStringLiteral("Vertical"));
    auto* check = new QCheckBox(QStringLiteral("Bold"));
    row->addWidget(radio);
    row->addWidget(check);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (AppSkin skin : Skins::All()) {
        Skins::Apply(skin);
        for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{radio, check}) {
            SCOPED_TRACE(EnumName(skin).toStdString() + (button == radio ? ": radio" : ": check box"));
            QApplication::processEvents();
            QStyleOptionButton option;
            option.initFrom(button);
            const QRect ring = button->style()->subElementRect(
                button == radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
            const QImage shot = button->grab(ring).toImage().convertToFormat(QImage::Format_RGB32);
            const QColor window = Skins::CurrentPalette().Window;
            double best = 1.0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    best = std::max(best, ContrastRatio(shot.pixelColor(x, y), window));
            // Fusion's own faint ring on white is about 1.7; black on black would be 1.
            EXPECT_GE(best, 1.5);
        }
        radio->setChecked(skin == AppSkin::HighContrast);
        window.grab().save(ArtefactPath(QStringLiteral("rings-") + EnumName(skin) + ".png"));
    }
}

TEST(Screenshots, IconGallery)
{
    StylesApp();
    Skins::Apply(AppSkin::TarelLight);
    constexpr int columns = 5, cellWidth = 230, cellHeight = 40;
    const int rows = (IconCount + columns - 1) / columns;
    QImage gallery(columns * cellWidth, rows * cellHeight + 8, QImage::Format_ARGB32);
    gallery.fill(Qt::white);
    QPainter painter(&gallery);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    for (int i = 0; i < IconCount; ++i) {
        const auto key = static_cast<IconKey>(i);
        const QPoint origin((i % columns) * cellWidth + 6, (i / columns) * cellHeight + 6);
        int x = origin.x();
        for (int size : {16, 18, 28}) {
            Icon(key).paint(&painter, QRect(x, origin.y() + (28 - size) / 2, size, size));
            x += size + 6;
        }
        painter.setPen(QColor(0x1A2335));
        painter.drawText(QRect(x, origin.y(), cellWidth - (x - origin.x()), 28), Qt::AlignVCenter, IconName(key));
    }
    painter.end();
    TarelBarcode::Testing::SaveChecked(gallery, ArtefactPath(QStringLiteral("icon-gallery.png")));
}

}  // namespace
