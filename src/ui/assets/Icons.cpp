/*
 * Draws the application's icons from SVG art held in a compiled-in table, as vectors at whatever
 * size is asked for. Icon gives one shared QIcon per key, and its engine fetches a parsed renderer
 * from the cache on each paint. The cache builds a missing renderer from IconSvg and crops it to
 * IconExtent. Since the ink is read from the palette at paint time, a geometry follows a skin
 * change without a new QIcon. The caches are filled on first use with no lock of their own, so the
 * callers have to share one thread.
 */
#include "ui/assets/Icons.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>

#include <array>
#include <memory>
#include <unordered_map>

namespace TarelBarcode::UI::Assets {

namespace {

#include "IconArt.inc"

// Both tables are indexed by the key's value, so their order must be the enum's order; these
// checks catch a wrong count, not two entries swapped.
static_assert(std::size(kIconArt) == IconCount);
static_assert(std::size(kIconNames) == IconCount);

size_t Index(IconKey key)
{
    return static_cast<size_t>(key);
}

QColor CurrentInk()
{
    // The palette needs a GUI application; under a plain QCoreApplication, or none, the ink is
    // black.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        ? QGuiApplication::palette().color(QPalette::WindowText)
        : QColor(Qt::black);
}

// One parsed drawing per icon (per ink for geometries), shared by every icon object.
class ArtCache {
public:
    QSvgRenderer& Renderer(IconKey key, const QColor& ink)
    {
        const bool geometry = Art(key).Kind == IconKind::Geometry;
        // The key fills the upper 32 bits and the ink the lower: index 3 in opaque black gives
        // 0x00000003FF000000. An image puts 0 there, so one renderer serves it in all inks.
        const quint64 id = (static_cast<quint64>(Index(key)) << 32) | (geometry ? ink.rgba() : 0u);
        auto& slot = renderers_[id];
        if (!slot) {
            slot = std::make_unique<QSvgRenderer>(IconSvg(key, ink));
            slot->setViewBox(IconExtent(key));
        }
        return *slot;
    }

private:
    // Entries are not removed, so a reference handed out lasts as long as the cache.
    std::unordered_map<quint64, std::unique_ptr<QSvgRenderer>> renderers_;
};

ArtCache& Cache()
{
    static ArtCache cache;
    return cache;
}

class IconArtEngine : public QIconEngine {
public:
    explicit IconArtEngine(IconKey key) : key_(key) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        auto& renderer = Cache().Renderer(key_, CurrentInk());
        const QSizeF extent = IconExtent(key_).size();
        const QSizeF fitted = extent.scaled(rect.size(), Qt::KeepAspectRatio);
        // Centres the artwork on the axis it doesn't fill: a 20 by 10 extent in a 40 by 40 box
        // becomes 40 by 20, set 10 down.
        const QRectF target(rect.x() + (rect.width() - fitted.width()) / 2,
                            rect.y() + (rect.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        painter->save();
        if (mode == QIcon::Disabled) painter->setOpacity(painter->opacity() * DisabledIconOpacity);
        renderer.render(painter, target);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // Painted in device pixels, with the ratio set only afterwards: 14 by 14 at scale 2 is
        // drawn as 28 by 28 and still shows as 14.
        QPixmap pixmap(size * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(&painter, QRect(QPoint(0, 0), pixmap.size()), mode, state);
        painter.end();
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new IconArtEngine(key_); }
    QString key() const override { return QStringLiteral("TarelIconArt"); }
    QString iconName() override { return IconName(key_); }

private:
    IconKey key_;
};

}  // namespace

const IconArt& Art(IconKey key)
{
    return kIconArt[Index(key)];
}

QString IconName(IconKey key)
{
    return QString::fromUtf16(kIconNames[Index(key)]);
}

std::optional<IconKey> FindIcon(QStringView name)
{
    static const QHash<QString, IconKey> byName = [] {
        QHash<QString, IconKey> map;
        for (int32_t i = 0; i < IconCount; ++i) map.insert(QString::fromUtf16(kIconNames[i]), static_cast<IconKey>(i));
        return map;
    }();
    const auto it = byName.constFind(name.toString());
    if (it == byName.constEnd()) return std::nullopt;
    return *it;
}

QByteArray IconSvg(IconKey key, const QColor& ink)
{
    QByteArray svg(Art(key).Svg);
    if (Art(key).Kind == IconKind::Geometry) svg.replace("@INK@", ink.name(QColor::HexRgb).toLatin1());
    return svg;
}

QRectF IconExtent(IconKey key)
{
    static std::array<QRectF, IconCount> extents{};
    QRectF& extent = extents[Index(key)];
    // A null rectangle marks an extent not measured yet. The default ink will do for measuring, as
    // colour doesn't move the bounds.
    if (extent.isNull()) {
        QSvgRenderer renderer(IconSvg(key));
        extent = renderer.boundsOnElement(QStringLiteral("art"));
        // Bounds follow the path; a stroke reaches half its width beyond it.
        if (Art(key).Stroked || Art(key).Kind == IconKind::Geometry) extent.adjust(-0.8, -0.8, 0.8, 0.8);
    }
    return extent;
}

QIcon Icon(IconKey key)
{
    static std::array<std::optional<QIcon>, IconCount> icons;
    auto& icon = icons[Index(key)];
    if (!icon) icon = QIcon(new IconArtEngine(key));
    return *icon;
}

}  // namespace TarelBarcode::UI::Assets
