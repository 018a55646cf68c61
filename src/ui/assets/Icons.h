#pragma once

#include "ui/assets/IconKeys.h"

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

#include <optional>

namespace TarelBarcode::UI::Assets {

// A drawn icon keeps its own colours in every skin; a geometry is an outline the skin's ink strokes.
enum class IconKind { Image, Geometry };

struct IconArt {
    IconKind Kind;
    int Layers;
    bool Stroked;  // a stroked layer reaches half its pen width past its path
    const char* Svg;
};

const IconArt& Art(IconKey key);
QString IconName(IconKey key);
// Exact, case-sensitive lookup of a key by its name.
std::optional<IconKey> FindIcon(QStringView name);

// The SVG document of the icon; a geometry is stroked in `ink`.
QByteArray IconSvg(IconKey key, const QColor& ink = Qt::black);
// The part of the 24 by 24 square the artwork covers: an icon is scaled so that this fills its box.
QRectF IconExtent(IconKey key);

// The shared icon of the key, built on its first use. Disabled icons keep their colours at reduced
// opacity; geometries take the application palette's window text colour when they are drawn.
QIcon Icon(IconKey key);

inline constexpr double DisabledIconOpacity = 0.35;

}  // namespace TarelBarcode::UI::Assets
