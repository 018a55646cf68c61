#include "StylesApp.h"

#include "ui/assets/Icons.h"
#include "ui/localization/Texts.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/Skins.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>

using namespace TarelBarcode::UI::Assets;
using TarelBarcode::UI::Controls::ButtonIcon;
using TarelBarcode::UI::Localization::AppLanguage;
using TarelBarcode::UI::Localization::Texts;
using TarelBarcode::UI::Styles::AppSkin;
using TarelBarcode::UI::Styles::Skins;

namespace {

std::vector<IconKey> AllIcons()
{
    std::vector<IconKey> keys;
    for (int32_t i = 0; i < IconCount; ++i) keys.push_back(static_cast<IconKey>(i));
    return keys;
}

// The painted area of an image, as a rectangle of pixels.
QRect PaintedArea(const QImage& image)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 8) area |= QRect(x, y, 1, 1);
    return area;
}

TEST(IconSet, EveryIconDrawsInsideTheDesignSquare)
{
    // 8 pixels per unit, with a margin of 4 units around the square to catch anything outside it.
    constexpr int scale = 8, margin = 4;
    for (IconKey key : AllIcons()) {
        SCOPED_TRACE(IconName(key).toStdString());
        QSvgRenderer renderer(IconSvg(key));
        ASSERT_TRUE(renderer.isValid());
        renderer.setViewBox(QRectF(-margin, -margin, 24 + 2 * margin, 24 + 2 * margin));
        QImage image((24 + 2 * margin) * scale, (24 + 2 * margin) * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        const QRect painted = PaintedArea(image);
        ASSERT_FALSE(painted.isEmpty());
        const QRectF units(painted.x() / double(scale) - margin, painted.y() / double(scale) - margin,
                           painted.width() / double(scale), painted.height() / double(scale));
        // Only the outer radio arc of the tag reaches past the right edge, by its round cap.
        const double right = key == IconKey::IconRfid ? 25.5 : 24.1;
        EXPECT_GE(units.left(), -0.1);
        EXPECT_GE(units.top(), -0.1);
        EXPECT_LE(units.right(), right);
        EXPECT_LE(units.bottom(), 24.1);
        // The extent an icon is scaled by covers what it draws.
        EXPECT_TRUE(IconExtent(key).adjusted(-0.2, -0.2, 0.2, 0.2).contains(units.adjusted(0.2, 0.2, -0.2, -0.2)));
    }
}

TEST(IconSet, LayersAndKindsOfTheSet)
{
    int stroked = 0;
    for (IconKey key : AllIcons()) {
        const IconArt& art = Art(key);
        SCOPED_TRACE(IconName(key).toStdString());
        EXPECT_GE(art.Layers, 1);
        EXPECT_LE(art.Layers, 6);
        const bool geometry = key == IconKey::IconGlobe || key == IconKey::IconChevron;
        EXPECT_EQ(art.Kind == IconKind::Geometry, geometry);
        stroked += art.Stroked ? 1 : 0;
        EXPECT_EQ(FindIcon(IconName(key)), key);
    }
    EXPECT_EQ(stroked, 1);
    EXPECT_TRUE(Art(IconKey::IconRfid).Stroked);
    EXPECT_FALSE(FindIcon(u"iconsave"));
    EXPECT_FALSE(FindIcon(u"IconSave "));
}

TEST(IconSet, IconsKeepTheirColoursAndFadeWhenDisabled)
{
    StylesApp();
    Skins::Apply(AppSkin::HighContrast);
    const QIcon check = Icon(IconKey::IconCheck);
    const QImage normal = check.pixmap(QSize(28, 28)).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage disabled =
        check.pixmap(QSize(28, 28), QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
    // The mark's green under a dark skin, and the same green at a third of the opacity when disabled.
    QPoint p;
    for (int y = 0; y < normal.height(); ++y)
        for (int x = 0; x < normal.width(); ++x)
            if (qAlpha(normal.pixel(x, y)) > qAlpha(normal.pixel(p))) p = QPoint(x, y);
    const QColor n = normal.pixelColor(p), d = disabled.pixelColor(p);
    EXPECT_EQ(n.name().toStdString(), "#3fbf6d");
    EXPECT_EQ(n.alpha(), 255);
    EXPECT_NEAR(d.alpha(), 255 * DisabledIconOpacity, 3);
    EXPECT_NEAR(d.red(), n.red(), 4);
    EXPECT_NEAR(d.green(), n.green(), 4);
    // The look-up shares one icon.
    EXPECT_EQ(Icon(IconKey::IconCheck).cacheKey(), check.cacheKey());
    Skins::Apply(AppSkin::TarelLight);
}

TEST(IconSet, NarrowMotifsAreEnlargedToFillTheirBox)
{
    StylesApp();
    const QImage info = Icon(IconKey::IconClose).pixmap(QSize(48, 48)).toImage();
    const QRect painted = PaintedArea(info);
    EXPECT_GE(painted.width(), 46);
    EXPECT_GE(painted.height(), 46);
}

TEST(IconSet, GeometriesAreStrokedInTheSkinsInk)
{
    StylesApp();
    auto inkOf = [](AppSkin skin) {
        Skins::Apply(skin);
        const QImage image =
            Icon(IconKey::IconChevron).pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_ARGB32);
        // The most opaque pixel of the stroke carries the ink.
        QColor best(Qt::transparent);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > best.alpha()) best = image.pixelColor(x, y);
        return best;
    };
    EXPECT_EQ(inkOf(AppSkin::TarelLight).name(), Skins::Palette(AppSkin::TarelLight).Ink.name());
    EXPECT_EQ(inkOf(AppSkin::TarelNight).name(), Skins::Palette(AppSkin::TarelNight).Ink.name());
    Skins::Apply(AppSkin::TarelLight);
}

class ButtonIconTest : public ::testing::Test {
protected:
    void SetUp() override { StylesApp(); }
    void TearDown() override { Texts::Current().Use(AppLanguage::Spanish); }
};

TEST_F(ButtonIconTest, CaptionsOfTheCurrentLanguageGetTheirIcons)
{
    struct Case {
        const char* name;
        AppLanguage language;
        const char* caption;
        std::optional<IconKey> icon;
    };
    const Case cases[] = {
        {"accept in Spanish", AppLanguage::Spanish, "Aceptar", IconKey::IconCheck},
        {"don't save in Spanish", AppLanguage::Spanish, "No guardar", IconKey::IconDelete},
        {"save in Spanish", AppLanguage::Spanish, "Guardar", IconKey::IconSave},
        {"cancel in Spanish", AppLanguage::Spanish, "Cancelar", IconKey::IconCancel},
        {"close in Spanish", AppLanguage::Spanish, "Cerrar", IconKey::IconClose},
        {"OK in English", AppLanguage::English, "OK", IconKey::IconCheck},
        {"don't save in English", AppLanguage::English, "Don't save", IconKey::IconDelete},
        {"English caption in Spanish", AppLanguage::Spanish, "OK", std::nullopt},
        {"English close in Spanish", AppLanguage::Spanish, "Close", std::nullopt},
        {"other letter case", AppLanguage::Spanish, "aceptar", std::nullopt},
        {"ellipsis added", AppLanguage::Spanish, "Guardar…", std::nullopt},
        {"trailing blank", AppLanguage::Spanish, "Cerrar ", std::nullopt},
        {"empty text", AppLanguage::Spanish, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Texts::Current().Use(c.language);
        QPushButton button(QString::fromUtf8(c.caption));
        ButtonIcon::SetForText(&button, button.text());
        if (c.icon) {
            EXPECT_EQ(ButtonIcon::Source(&button).cacheKey(), Icon(*c.icon).cacheKey());
            EXPECT_EQ(button.iconSize(), QSize(16, 16));
        } else {
            EXPECT_TRUE(ButtonIcon::Source(&button).isNull());
            EXPECT_TRUE(button.icon().isNull());
        }
        EXPECT_EQ(button.text(), QString::fromUtf8(c.caption));
    }
}

TEST_F(ButtonIconTest, ACaptionFromAnotherKeyWithTheSameTextMatches)
{
    QPushButton button(Texts::Current()[QStringLiteral("BackstageClose")]);
    ButtonIcon::SetForText(&button, button.text());
    EXPECT_EQ(ButtonIcon::Source(&button).cacheKey(), Icon(IconKey::IconClose).cacheKey());
}

TEST_F(ButtonIconTest, SetLeavesTheButtonAloneForGeometriesAndUnknownKeys)
{
    QPushButton button(QStringLiteral("x"));
    ButtonIcon::Set(&button, IconKey::IconChevron);
    ButtonIcon::Set(&button, u"IconNothing");
    ButtonIcon::Set(&button, u"IconGlobe");
    EXPECT_TRUE(button.icon().isNull());
    ButtonIcon::Set(&button, u"IconPrint");
    EXPECT_EQ(button.icon().cacheKey(), Icon(IconKey::IconPrint).cacheKey());
}

TEST_F(ButtonIconTest, ClearingTheSourceReturnsThePlainCaptionAndTheIconSurvivesNewText)
{
    QPushButton button(QStringLiteral("Uno"));
    ButtonIcon::Set(&button, IconKey::IconSave);
    button.setText(QStringLiteral("Dos"));
    EXPECT_EQ(button.icon().cacheKey(), Icon(IconKey::IconSave).cacheKey());
    EXPECT_EQ(button.text(), "Dos");
    ButtonIcon::SetSource(&button, QIcon());
    EXPECT_TRUE(button.icon().isNull());
    EXPECT_TRUE(ButtonIcon::Source(&button).isNull());
    EXPECT_EQ(button.text(), "Dos");
}

}  // namespace
