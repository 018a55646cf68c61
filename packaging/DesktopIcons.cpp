// Build tool: writes the desktop's icon theme files from the program's own icon set.
//   desktop_icons <out folder>
// gives <out>/hicolor/<n>x<n>/{apps,mimetypes}/<name>.png at the usual sizes and the SVG under
// <out>/hicolor/scalable.

#include "ui/assets/Icons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

using namespace TarelBarcode::UI::Assets;

namespace {

struct ThemeIcon {
    IconKey Key;
    const char* Context;
    const char* Name;
};

const ThemeIcon Icons[] = {
    {IconKey::IconBarcode, "apps", "tarel-dorivur"},
    {IconKey::IconLabel, "mimetypes", "application-x-tarel-label"},
};

const int Sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

bool Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: desktop_icons <out folder>\n");
        return 2;
    }
    const QDir out(app.arguments()[1] + QStringLiteral("/hicolor"));
    for (const ThemeIcon& icon : Icons) {
        // The whole 24-unit square, margins included, as the SVG file has it.
        const QByteArray svg = IconSvg(icon.Key);
        const QString name = QString::fromLatin1(icon.Name);
        const QString context = QString::fromLatin1(icon.Context);
        if (!Write(out.filePath(QStringLiteral("scalable/%1/%2.svg").arg(context, name)), svg)) {
            std::fprintf(stderr, "desktop_icons: can't write the SVG of %s\n", icon.Name);
            return 1;
        }
        QSvgRenderer renderer(svg);
        for (int size : Sizes) {
            QImage image(size, size, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter, QRectF(0, 0, size, size));
            painter.end();
            const QString path = out.filePath(QStringLiteral("%1x%1/%2/%3.png").arg(size).arg(context, name));
            QDir().mkpath(QFileInfo(path).absolutePath());
            if (!image.save(path, "PNG")) {
                std::fprintf(stderr, "desktop_icons: can't write %s\n", qPrintable(path));
                return 1;
            }
        }
    }
    return 0;
}
