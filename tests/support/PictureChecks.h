#pragma once

// What every picture test asserts about what its picture shows: something was painted (not one
// colour everywhere), the key regions have the skin's colours, no widget lies outside the part
// of its parent that shows, no text is cut where the screen gives it room, and text reads on
// what is drawn under it (a contrast of 4.5:1). A picture taken before
// the window painted is taken again, never saved blank.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTextDocument>
#include <QThread>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

namespace TarelBarcode::Testing {

// One colour everywhere: nothing was painted.
inline bool IsBlank(const QImage& image)
{
    if (image.isNull() || image.width() == 0 || image.height() == 0) return true;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb first = rgb.pixel(0, 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (line[x] != first) return false;
    }
    return true;
}

// The picture, taken again while it is blank: after the events ran and a pause that grows, as a
// window that has not painted yet (a busy machine) needs.
inline QImage TakeUnblank(const std::function<QImage()>& take, int attempts = 25)
{
    QImage shot = take();
    for (int attempt = 1; attempt < attempts && IsBlank(shot); ++attempt) {
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        QThread::msleep(static_cast<unsigned long>(std::min(40 * attempt, 400)));
        shot = take();
    }
    return shot;
}

// The share of the region's pixels within the tolerance of the colour in every channel.
inline double ShareOfColour(const QImage& image, const QRect& region, const QColor& colour, int tolerance = 12)
{
    const QRect area = region.intersected(image.rect());
    if (area.isEmpty()) return 0.0;
    qint64 near = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance
                && std::abs(c.blue() - colour.blue()) <= tolerance)
                ++near;
        }
    return static_cast<double>(near) / static_cast<double>(area.width()) / static_cast<double>(area.height());
}

// The region of the widget inside the top widget's picture.
inline QRect RegionOf(const QWidget& top, const QWidget& part)
{
    return QRect(part.mapTo(&top, QPoint(0, 0)), part.size());
}

// Most of the region (the part's background) has the skin's colour.
inline void ExpectRegionColour(const QImage& image, const QRect& region, const QColor& colour, const QString& what)
{
    EXPECT_GE(ShareOfColour(image, region, colour), 0.5)
        << what.toStdString() << " is not mostly " << colour.name().toStdString();
}

namespace PictureDetail {

inline QString Describe(const QWidget& widget)
{
    QString text = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty()) text += QLatin1Char('#') + widget.objectName();
    if (const auto* label = qobject_cast<const QLabel*>(&widget); label && !label->text().isEmpty())
        text += QStringLiteral(" \"") + label->text().left(40) + QLatin1Char('"');
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget); button && !button->text().isEmpty())
        text += QStringLiteral(" \"") + button->text().left(40) + QLatin1Char('"');
    return text;
}

// The nearest ancestors' names, so a fault reads where it is.
inline QString PathOf(const QWidget& widget, const QWidget& top)
{
    QStringList parts;
    for (const QWidget* w = &widget; w && parts.size() < 3; w = w == &top ? nullptr : w->parentWidget())
        parts.prepend(Describe(*w));
    return parts.join(QStringLiteral(" > "));
}

// Whether the widget's own part of the screen can scroll along each axis: the viewport of a
// scroll area whose bar along that axis is not switched off.
inline std::pair<bool, bool> Scrolls(const QWidget& parent)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(parent.parentWidget());
    if (!area || area->viewport() != &parent) return {false, false};
    return {area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff,
            area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff};
}

inline void CollectClipped(const QWidget& parent, const QWidget& top, QStringList& faults)
{
    const auto [scrollsAcross, scrollsDown] = Scrolls(parent);
    for (const QObject* object : parent.children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        if (!child || child->isWindow() || !child->isVisibleTo(&top)) continue;
        const QRect g = child->geometry();
        if (!g.isEmpty()) {
            const bool across = !scrollsAcross && (g.left() < 0 || g.right() > parent.width() - 1);
            const bool down = !scrollsDown && (g.top() < 0 || g.bottom() > parent.height() - 1);
            if (across || down)
                faults << QStringLiteral("%1 lies outside its parent (%2,%3 %4x%5 in %6x%7)")
                              .arg(PathOf(*child, top))
                              .arg(g.x())
                              .arg(g.y())
                              .arg(g.width())
                              .arg(g.height())
                              .arg(parent.width())
                              .arg(parent.height());
        }
        CollectClipped(*child, top, faults);
    }
}

// The room the label's text has and the room it needs; none for what is not plain text in a line.
inline std::optional<QString> CutText(const QLabel& label)
{
    if (label.text().isEmpty() || !label.pixmap().isNull()) return std::nullopt;
    const QRect room = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    const bool rich =
        label.textFormat() == Qt::RichText || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (label.wordWrap() || rich) {
        const int needed = label.heightForWidth(label.width());
        if (needed > label.height() + 1)
            return QStringLiteral("needs %1 px of height, has %2").arg(needed).arg(label.height());
        return std::nullopt;
    }
    const QFontMetrics metrics(label.font());
    int widest = 0;
    for (const QString& line : label.text().split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(QString(line).remove(QLatin1Char('&'))));
    if (widest > room.width() + 1) return QStringLiteral("needs %1 px, has %2").arg(widest).arg(room.width());
    return std::nullopt;
}

// A button's text against the room its box leaves beside the icon (the style's minimum width
// of a button is no part of it).
inline std::optional<QString> CutText(const QAbstractButton& button)
{
    if (button.text().isEmpty()) return std::nullopt;
    const QFontMetrics metrics(button.font());
    int text = 0;
    for (const QString& line : QString(button.text()).remove(QLatin1Char('&')).split(QLatin1Char('\n')))
        text = std::max(text, metrics.horizontalAdvance(line));
    const auto* tool = qobject_cast<const QToolButton*>(&button);
    if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly) return std::nullopt;
    // Lines under the icon need the height the style asks for them (its padding included).
    if (tool && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon
        && tool->sizeHint().height() > tool->height() + 1)
        return QStringLiteral("needs %1 px of height, has %2").arg(tool->sizeHint().height()).arg(tool->height());
    const bool beside = !tool || tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
    const int icon = button.icon().isNull() || !beside ? 0 : button.iconSize().width() + 4;
    const int room = button.width();
    if (text + icon > room + 1) return QStringLiteral("needs %1 px, has %2").arg(text + icon).arg(room);
    return std::nullopt;
}

inline void CollectCut(const QWidget& widget, const QWidget& top, QStringList& faults)
{
    std::optional<QString> cut;
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        cut = CutText(*label);
    else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        cut = CutText(*button);
    if (cut) faults << QStringLiteral("%1 has its text cut (%2)").arg(PathOf(widget, top), *cut);
    for (const QObject* object : widget.children())
        if (const auto* child = qobject_cast<const QWidget*>(object);
            child && !child->isWindow() && child->isVisibleTo(&top))
            CollectCut(*child, top, faults);
}

// Relative luminance as the accessibility guidelines define it.
inline double Luminance(const QColor& c)
{
    auto channel = [](double x) { return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace PictureDetail

// Every shown widget below the top that lies outside the part of its parent that shows (a
// scroll area's content only where its bar along that axis is switched off).
inline QStringList ClippedWidgets(const QWidget& top)
{
    QStringList faults;
    PictureDetail::CollectClipped(top, top, faults);
    return faults;
}

// Every shown label and button whose text doesn't fit its widget.
inline QStringList CutTexts(const QWidget& top)
{
    QStringList faults;
    PictureDetail::CollectCut(top, top, faults);
    return faults;
}

// The colour most of the region's pixels have: the background under a text. Pixels near the
// colour to leave out (the text's own) don't count while they are fewer than half: on a gradient
// no single shade outnumbers the ink, and a text in its background's colour is still found.
inline QColor DominantColour(const QImage& image, const QRect& region, std::optional<QColor> leaveOut = std::nullopt)
{
    const QRect area = region.intersected(image.rect());
    QHash<QRgb, int> all, kept;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
            ++all[pixel];
            const bool near = leaveOut && std::abs(qRed(pixel) - leaveOut->red()) <= 16
                && std::abs(qGreen(pixel) - leaveOut->green()) <= 16 && std::abs(qBlue(pixel) - leaveOut->blue()) <= 16;
            if (!near) ++kept[pixel];
        }
    qint64 keptPixels = 0;
    for (const int n : std::as_const(kept)) keptPixels += n;
    const QHash<QRgb, int>& counts = keptPixels * 2 > static_cast<qint64>(area.width()) * area.height() ? kept : all;
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return QColor::fromRgb(best);
}

namespace PictureDetail {

// The part of the widget's rectangle that its ancestors up to the top let show, in the top's
// coordinates: a text scrolled out of its area shows nothing.
inline QRect ShownPart(const QWidget& widget, const QRect& local, const QWidget& top)
{
    QRect part(widget.mapTo(&top, local.topLeft()), local.size());
    for (const QWidget* w = widget.parentWidget(); w && w != &top; w = w->parentWidget())
        part &= QRect(w->mapTo(&top, QPoint(0, 0)), w->size());
    return part & top.rect();
}

// Whether a widget stacked above the label (a backstage, a dimmed page under a card) lies on the
// middle of its shown part: what is under it is not what the user reads.
inline bool Covered(const QWidget& label, const QRect& shown, const QWidget& top)
{
    const QWidget* at = top.childAt(shown.center());
    if (!at || at == &label) return false;
    return !label.isAncestorOf(at) && !at->isAncestorOf(&label);
}

}  // namespace PictureDetail

// Every shown, enabled plain-text label whose ink, on the background the picture shows under it,
// has a contrast below 4.5:1 (a disabled text is exempt, as the accessibility guidelines have it).
// Only the part of a label that shows counts: one scrolled away or covered by another is not read.
inline QStringList LowContrastTexts(const QWidget& top, const QImage& shot)
{
    QStringList faults;
    if (shot.isNull()) return faults;
    const double scale = shot.width() / static_cast<double>(std::max(1, top.width()));
    for (const QLabel* label : top.findChildren<const QLabel*>()) {
        if (!label->isVisibleTo(&top) || !label->isEnabled() || label->text().trimmed().isEmpty()) continue;
        if (!label->pixmap().isNull() || label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            continue;
        const QRect mapped = PictureDetail::ShownPart(*label, label->contentsRect(), top);
        if (mapped.width() < 4 || mapped.height() < 4 || PictureDetail::Covered(*label, mapped, top)) continue;
        const QRect region(static_cast<int>(mapped.x() * scale), static_cast<int>(mapped.y() * scale),
                           static_cast<int>(mapped.width() * scale), static_cast<int>(mapped.height() * scale));
        if (!region.intersects(shot.rect())) continue;
        QColor ink = label->palette().color(label->foregroundRole());
        const QColor back = DominantColour(shot, region, ink);
        if (ink.alpha() < 255) {
            const double a = ink.alphaF();
            ink = QColor::fromRgbF(ink.redF() * a + back.redF() * (1 - a), ink.greenF() * a + back.greenF() * (1 - a),
                                   ink.blueF() * a + back.blueF() * (1 - a));
        }
        const double la = PictureDetail::Luminance(ink), lb = PictureDetail::Luminance(back);
        const double ratio = (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        if (ratio < 4.5)
            faults << QStringLiteral("%1 has a contrast of %2:1 (%3 on %4)")
                          .arg(PictureDetail::PathOf(*label, top))
                          .arg(ratio, 0, 'f', 2)
                          .arg(ink.name(), back.name());
    }
    return faults;
}

// The picture's texts all read on what is under them.
inline void ExpectLegible(const QWidget& widget, const QImage& shot, const QString& name)
{
    const QStringList dim = LowContrastTexts(widget, shot);
    EXPECT_TRUE(dim.isEmpty()) << (name + QStringLiteral(": ") + dim.join(QLatin1Char('\n'))).toStdString();
}

// Both, each as "picture: fault".
inline QStringList LayoutFaults(const QWidget& top, const QString& picture)
{
    QStringList faults;
    for (const QString& fault : ClippedWidgets(top) + CutTexts(top)) faults << picture + QStringLiteral(": ") + fault;
    return faults;
}

// The folder TAREL_SCREENSHOT_DIR names (under xvfb-run), or none.
inline std::optional<QString> PictureFolder()
{
    const QByteArray dir = qgetenv("TAREL_SCREENSHOT_DIR");
    if (dir.isEmpty()) return std::nullopt;
    return QString::fromLocal8Bit(dir);
}

// Saves a picture that is not blank (a blank one is a failure, never a file).
inline void SaveChecked(const QImage& shot, const QString& path)
{
    if (IsBlank(shot)) {
        ADD_FAILURE() << "blank picture: " << path.toStdString();
        return;
    }
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
}

// The widget's picture once the events ran, checked: not blank, no widget outside its parent,
// no text cut, every text legible on what is under it. Kept as name.png in the picture folder when there is one. The
// picture is returned for the test's own checks of what it shows.
inline QImage CheckedPicture(QWidget& widget, const QString& name)
{
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    const QImage shot = TakeUnblank([&] { return widget.grab().toImage(); });
    EXPECT_FALSE(IsBlank(shot)) << name.toStdString() << " is blank";
    const QStringList faults = LayoutFaults(widget, name);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    ExpectLegible(widget, shot, name);
    if (const auto dir = PictureFolder()) SaveChecked(shot, *dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    return shot;
}

}  // namespace TarelBarcode::Testing
