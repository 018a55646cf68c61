// Build tool: turns the user guide's Markdown into the PDF the program opens from its own folder.
//   guide_pdf <guide.md> <out.pdf> <version>
// "![](icon:IconName)" in the text places an icon of the program's icon set; a name the set does
// not have fails the build.

#include "ui/assets/Icons.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace TarelBarcode::UI;

namespace {

const QColor Night(0x0F, 0x1E, 0x3D);
const QColor Gold(0xF2, 0xB3, 0x3D);
const QColor Line(0xCD, 0xD5, 0xE1);
const QColor Muted(0x5D, 0x6A, 0x82);
const QColor Surface(0xE6, 0xEB, 0xF2);
const QString Sans = QStringLiteral("DejaVu Sans");
const QString Mono = QStringLiteral("DejaVu Sans Mono");
const QString GuideTitle = QStringLiteral("Guía de usuario");

struct Page {
    double Dpi;
    QRectF Full;
    QRectF Body;
    double Mm(double mm) const { return mm * Dpi / 25.4; }
};

QFont Font(const QString& family, double points, int weight = QFont::Normal)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

void ForEachBlock(QTextDocument& doc, const std::function<void(QTextBlock)>& visit)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) visit(block);
}

void MergeBlockChars(QTextBlock block, const QTextCharFormat& format)
{
    QTextCursor cursor(block);
    cursor.select(QTextCursor::BlockUnderCursor);
    cursor.setPosition(block.position());
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
}

// Icons: every "icon:" image becomes a resource of the document, drawn a little above text size.
bool PlaceIcons(QTextDocument& doc, QString& error)
{
    // Image sizes are 96-dpi pixels: the layout scales them to the writer.
    constexpr double side = 15;
    std::vector<std::pair<int, QTextImageFormat>> images;
    ForEachBlock(doc, [&](QTextBlock block) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat())
                images.emplace_back(fragment.position(), fragment.charFormat().toImageFormat());
        }
    });
    for (auto& [position, format] : images) {
        const QString name = format.name();
        if (!name.startsWith(QLatin1String("icon:"))) {
            error = QStringLiteral("only icon: images are supported, not ") + name;
            return false;
        }
        const auto key = Assets::FindIcon(QStringView(name).mid(5));
        if (!key) {
            error = QStringLiteral("no icon called ") + name.mid(5);
            return false;
        }
        QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        Assets::Icon(*key).paint(&painter, image.rect());
        painter.end();
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
        format.setWidth(side);
        format.setHeight(side);
        format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        QTextCursor cursor(&doc);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
    return true;
}

void StyleTables(QTextFrame* frame)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            QTextTableFormat format = table->format();
            format.setBorder(0.6);
            format.setBorderBrush(Line);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderCollapse(true);
            format.setCellSpacing(0);
            format.setCellPadding(4);
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            format.setHeaderRowCount(1);
            format.setTopMargin(4);
            format.setBottomMargin(8);
            // The first column holds short names; the rest share what is left.
            if (table->columns() == 2)
                format.setColumnWidthConstraints(
                    {QTextLength(QTextLength::PercentageLength, 30), QTextLength(QTextLength::PercentageLength, 70)});
            table->setFormat(format);
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(0, column);
                QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                cellFormat.setBackground(Surface);
                cell.setFormat(cellFormat);
                QTextCursor cursor = cell.firstCursorPosition();
                cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                QTextCharFormat bold;
                bold.setFontWeight(QFont::Bold);
                bold.setForeground(Night);
                cursor.mergeCharFormat(bold);
            }
        }
        StyleTables(child);
    }
}

void StyleText(QTextDocument& doc, bool tables = true)
{
    bool first = true;
    ForEachBlock(doc, [&](QTextBlock block) {
        QTextBlockFormat format = block.blockFormat();
        QTextCharFormat chars;
        const int level = format.headingLevel();
        if (level == 1) {
            format.setTopMargin(first ? 0 : 22);
            format.setBottomMargin(14);
            chars.setFont(Font(Sans, 20, QFont::Bold));
            chars.setForeground(Night);
            first = false;
        } else if (level >= 2) {
            format.setTopMargin(12);
            format.setBottomMargin(5);
            chars.setFont(Font(Sans, 13, QFont::Bold));
            chars.setForeground(Night);
        } else if (format.hasProperty(QTextFormat::BlockCodeFence)) {
            format.setBackground(Surface);
            format.setLeftMargin(6);
            format.setTopMargin(0);
            const bool last =
                !block.next().isValid() || !block.next().blockFormat().hasProperty(QTextFormat::BlockCodeFence);
            format.setBottomMargin(last ? 6 : 0);
            chars.setFont(Font(Mono, 8.5));
            chars.setFontFixedPitch(true);
        } else {
            format.setLineHeight(125, QTextBlockFormat::ProportionalHeight);
            if (!block.textList() && !format.hasProperty(QTextFormat::BlockCodeFence)) format.setBottomMargin(6);
        }
        QTextCursor(block).setBlockFormat(format);
        if (chars.propertyCount() > 0) MergeBlockChars(block, chars);
    });
    // Inline code keeps the monospace face at body size.
    ForEachBlock(doc, [&](QTextBlock block) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().fontFixedPitch()) continue;
            if (block.blockFormat().hasProperty(QTextFormat::BlockCodeFence)) continue;
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            QTextCharFormat code;
            code.setFontFamilies({Mono});
            code.setFontPointSize(9);
            code.setForeground(Night);
            cursor.mergeCharFormat(code);
        }
    });
    if (tables) StyleTables(doc.rootFrame());
}

void Prepare(QTextDocument& doc, QPdfWriter& writer, const Page& page)
{
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setDefaultFont(Font(Sans, 10));
    doc.setDocumentMargin(0);
    doc.setPageSize(page.Body.size());
}

// A heading never ends a page: a section heading with less than `room` below it moves to the
// next page, a chapter heading in the lower third of a page too.
void KeepHeadingsWithText(QTextDocument& doc, double pageHeight, double room)
{
    for (bool moved = true; moved;) {
        moved = false;
        auto* layout = doc.documentLayout();
        for (QTextBlock block = doc.begin(); block.isValid() && !moved; block = block.next()) {
            QTextBlockFormat format = block.blockFormat();
            const int level = format.headingLevel();
            if (level < 1 || block == doc.begin() || format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                continue;
            const QRectF rect = layout->blockBoundingRect(block);
            const double pageEnd = (std::floor(rect.top() / pageHeight) + 1) * pageHeight;
            if (pageEnd - rect.bottom() >= (level == 1 ? pageHeight / 3 : room)) continue;
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).setBlockFormat(format);
            moved = true;
        }
    }
}

struct Heading {
    int Level;
    QString Text;
    int Page;  // within the body, from 0
};

std::vector<Heading> Headings(QTextDocument& doc, double pageHeight)
{
    std::vector<Heading> headings;
    auto* layout = doc.documentLayout();
    ForEachBlock(doc, [&](QTextBlock block) {
        const int level = block.blockFormat().headingLevel();
        if (level < 1 || level > 2) return;
        const double top = layout->blockBoundingRect(block).top();
        headings.push_back({level, block.text(), static_cast<int>(top / pageHeight)});
    });
    return headings;
}

QString Escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QString ContentsHtml(const std::vector<Heading>& headings, int firstBodyPage)
{
    QString html = QStringLiteral("<h1>Contenido</h1><table width='100%' cellspacing='0' cellpadding='3'>");
    int chapter = 0;
    for (const Heading& heading : headings) {
        if (heading.Level == 1) ++chapter;
        const QString number = QString::number(heading.Page + firstBodyPage);
        if (heading.Level == 1)
            html += QStringLiteral("<tr><td style='padding-top:8px'><b>%1.&nbsp;&nbsp;%2</b></td>"
                                   "<td align='right' style='padding-top:8px'><b>%3</b></td></tr>")
                        .arg(chapter)
                        .arg(Escaped(heading.Text), number);
        else
            html += QStringLiteral("<tr><td style='padding-left:22px'>%1</td><td align='right'>%2</td></tr>")
                        .arg(Escaped(heading.Text), number);
    }
    return html + QStringLiteral("</table>");
}

void DrawCover(QPainter& painter, const Page& page, const QString& version)
{
    const QRectF full = page.Full;
    const QRectF band(full.left(), full.top(), full.width(), full.height() * 0.56);
    painter.fillRect(band, Night);
    painter.fillRect(QRectF(band.left(), band.bottom(), band.width(), page.Mm(2.2)), Gold);

    const double box = page.Mm(62);
    const QRectF logo(full.center().x() - box / 2, band.top() + page.Mm(42), box, box * 0.78);
    QPainterPath rounded;
    rounded.addRoundedRect(logo, page.Mm(5), page.Mm(5));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(rounded, Qt::white);
    const double icon = logo.height() * 0.8;
    Assets::Icon(Assets::IconKey::IconBarcode)
        .paint(&painter, QRectF(logo.center().x() - icon / 2, logo.center().y() - icon / 2, icon, icon).toRect());

    painter.setPen(Qt::white);
    painter.setFont(Font(Sans, 34, QFont::Bold));
    const QRectF title(full.left(), logo.bottom() + page.Mm(14), full.width(), page.Mm(18));
    painter.drawText(title, Qt::AlignCenter, QStringLiteral("TAREL Dorivur"));
    painter.setFont(Font(Sans, 16));
    painter.setPen(Gold);
    painter.drawText(title.translated(0, page.Mm(16)), Qt::AlignCenter, GuideTitle);

    painter.setPen(Night);
    painter.setFont(Font(Sans, 12));
    const QRectF lower(page.Body.left(), band.bottom() + page.Mm(22), page.Body.width(), page.Mm(40));
    painter.drawText(lower, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     QStringLiteral("Diseño de etiquetas con códigos de barras, datos variables, bases de "
                                    "datos e impresión en impresoras de etiquetas"));
    painter.setPen(Muted);
    painter.setFont(Font(Sans, 10));
    painter.drawText(QRectF(full.left(), full.bottom() - page.Mm(30), full.width(), page.Mm(10)), Qt::AlignCenter,
                     QStringLiteral("Versión ") + version);
}

void DrawFrame(QPainter& painter, const Page& page, int number, const QString& version)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = page.Body;
    const double headY = body.top() - page.Mm(8);
    painter.setFont(Font(Sans, 8));
    painter.setPen(Muted);
    painter.drawText(QRectF(body.left(), headY - page.Mm(5), body.width(), page.Mm(5)), Qt::AlignLeft | Qt::AlignBottom,
                     QStringLiteral("TAREL Dorivur · ") + GuideTitle);
    painter.drawText(QRectF(body.left(), headY - page.Mm(5), body.width(), page.Mm(5)),
                     Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Versión ") + version);
    painter.setPen(QPen(Gold, page.Mm(0.5)));
    painter.drawLine(QPointF(body.left(), headY + page.Mm(1)), QPointF(body.right(), headY + page.Mm(1)));
    painter.setPen(Muted);
    painter.setFont(Font(Sans, 9));
    painter.drawText(QRectF(body.left(), body.bottom() + page.Mm(6), body.width(), page.Mm(6)), Qt::AlignCenter,
                     QString::number(number));
    painter.restore();
}

// Paints every page of the document, each followed by its frame; `number` counts printed pages.
void DrawPages(QPainter& painter, QPdfWriter& writer, QTextDocument& doc, const Page& page, int& number,
               const QString& version)
{
    const double height = page.Body.height();
    for (int i = 0; i < doc.pageCount(); ++i) {
        writer.newPage();
        ++number;
        painter.save();
        painter.translate(page.Body.left(), page.Body.top() - i * height);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, i * height, page.Body.width(), height);
        context.palette.setColor(QPalette::Text, Qt::black);
        painter.setClipRect(context.clip);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
        DrawFrame(painter, page, number, version);
    }
}

int Fail(const QString& message)
{
    std::fprintf(stderr, "guide_pdf: %s\n", qPrintable(message));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // Build machines have no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) return Fail(QStringLiteral("usage: guide_pdf <guide.md> <out.pdf> <version>"));
    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly)) return Fail(args[1] + QStringLiteral(": ") + source.errorString());
    const QString markdown = QString::fromUtf8(source.readAll());
    const QString version = args[3];

    // A partial file must never stand beside the program: the writer goes to a temporary name.
    const QString partial = args[2] + QStringLiteral(".part");
    {
        QPdfWriter writer(partial);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("TAREL Dorivur · ") + GuideTitle);
        writer.setCreator(QStringLiteral("TAREL Dorivur"));

        Page page;
        page.Dpi = writer.resolution();
        page.Full = QRectF(0, 0, writer.width(), writer.height());
        page.Body = page.Full.adjusted(page.Mm(20), page.Mm(24), -page.Mm(20), -page.Mm(22));

        QTextDocument body;
        Prepare(body, writer, page);
        body.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
        QString error;
        if (!PlaceIcons(body, error)) return Fail(error);
        StyleText(body);
        KeepHeadingsWithText(body, page.Body.height(), 48 * page.Dpi / 72);
        if (body.isEmpty()) return Fail(QStringLiteral("the guide is empty"));

        // The contents come after the cover; their length decides where the body starts.
        const std::vector<Heading> headings = Headings(body, page.Body.height());
        QTextDocument contents;
        Prepare(contents, writer, page);
        contents.setHtml(ContentsHtml(headings, 2));
        StyleText(contents, false);
        const int firstBodyPage = 2 + contents.pageCount();
        contents.setHtml(ContentsHtml(headings, firstBodyPage));
        StyleText(contents, false);

        QPainter painter(&writer);
        if (!painter.isActive()) return Fail(QStringLiteral("can't write ") + partial);
        DrawCover(painter, page, version);
        int number = 1;
        DrawPages(painter, writer, contents, page, number, version);
        DrawPages(painter, writer, body, page, number, version);
        painter.end();
    }
    QFile::remove(args[2]);
    if (!QFile::rename(partial, args[2])) return Fail(QStringLiteral("can't move the PDF to ") + args[2]);
    return 0;
}
