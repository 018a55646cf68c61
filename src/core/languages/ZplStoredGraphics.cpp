#include "core/languages/ZplStoredGraphics.h"

#include "core/languages/JobParts.h"

#include <QRegularExpression>

#include <map>
#include <vector>

namespace TarelBarcode::Core {

namespace {

const QRegularExpression& GraphicField()
{
    static const QRegularExpression re(QStringLiteral("\\^GFA,(\\d+),(\\d+),(\\d+),([^\\^]*)"));
    return re;
}

QString TrimLineBreaks(QString data)
{
    qsizetype begin = 0;
    qsizetype end = data.size();
    while (begin < end && (data[begin] == u'\n' || data[begin] == u'\r')) ++begin;
    while (end > begin && (data[end - 1] == u'\n' || data[end - 1] == u'\r')) --end;
    return data.mid(begin, end - begin);
}

// Where the graphic field starting at begin ends ("^GFA," three numbers, then data up to the
// next command), or -1 when it is not one.
qsizetype FieldEnd(const QString& text, qsizetype begin)
{
    qsizetype at = begin + 5;
    for (int number = 0; number < 3; ++number) {
        const qsizetype digits = at;
        while (at < text.size() && text[at].isDigit()) ++at;
        if (at == digits || at == text.size() || text[at] != u',') return -1;
        ++at;
    }
    const qsizetype next = text.indexOf(u'^', at);
    return next < 0 ? text.size() : next;
}

}  // namespace

QString ZplStoredGraphics::Store(JobParts& parts, const QString& field)
{
    if (const auto known = parts.PictureIndex.find(field); known != parts.PictureIndex.end())
        return parts.Pictures[*known].Name;
    // "^GFA," total bytes "," total bytes again "," bytes per row "," data.
    const qsizetype second = field.indexOf(u',', 5) + 1;
    const qsizetype third = field.indexOf(u',', second) + 1;
    const qsizetype data = field.indexOf(u',', third) + 1;
    const QString path = QStringLiteral("R:TRL") + QString::number(parts.Pictures.size() + 1) + QStringLiteral(".GRF");
    QStringView body = QStringView(field).mid(data);
    while (!body.isEmpty() && (body.front() == u'\n' || body.front() == u'\r')) body = body.mid(1);
    while (!body.isEmpty() && (body.back() == u'\n' || body.back() == u'\r')) body.chop(1);
    QString download = QStringLiteral("~DG") + path + u',';
    download += QStringView(field).mid(second, data - second);
    download += body;
    download += u'\n';
    parts.PictureIndex.insert(field, parts.Pictures.size());
    parts.Pictures.push_back({path, field, std::move(download)});
    if (parts.CleanUp.isEmpty()) parts.CleanUp = QStringLiteral("^XA\n^XZ\n");
    parts.CleanUp.insert(parts.CleanUp.size() - 4, QStringLiteral("^ID") + path + QStringLiteral("^FS\n"));
    return path;
}

QString ZplStoredGraphics::StorePage(JobParts& parts, const QString& page)
{
    struct Field {
        qsizetype Begin = 0;
        qsizetype End = 0;
        size_t First = 0;  // the page's first field of the same picture
    };
    std::vector<Field> fields;
    for (qsizetype at = page.indexOf(QLatin1String("^GFA,")); at >= 0;
         at = page.indexOf(QLatin1String("^GFA,"), at + 1)) {
        const qsizetype end = FieldEnd(page, at);
        if (end < 0) continue;
        Field f{at, end, fields.size()};
        const QStringView text = QStringView(page).sliced(at, end - at);
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].First == i
                && QStringView(page).sliced(fields[i].Begin, fields[i].End - fields[i].Begin) == text) {
                f.First = i;
                break;
            }
        fields.push_back(f);
        at = end - 1;
    }
    if (fields.empty()) return page;
    std::vector<int32_t> uses(fields.size(), 0);
    for (const Field& f : fields) ++uses[f.First];

    QString downloads;
    std::vector<QString> names(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].First != i) continue;
        const QString field = page.sliced(fields[i].Begin, fields[i].End - fields[i].Begin);
        if (uses[i] < 2 && !parts.PictureIndex.contains(field)) continue;
        const size_t known = parts.Pictures.size();
        names[i] = Store(parts, field);
        if (parts.Pictures.size() > known) downloads += parts.Pictures.back().Download;
    }
    QString result = downloads;
    result.reserve(downloads.size() + page.size());
    qsizetype last = 0;
    for (const Field& f : fields) {
        const QString& name = names[f.First];
        if (name.isEmpty()) continue;
        result += QStringView(page).mid(last, f.Begin - last);
        result += QStringLiteral("^XG") + name + QStringLiteral(",1,1");
        last = f.End;
    }
    result += QStringView(page).mid(last);
    return result;
}

QString ZplStoredGraphics::Hoist(const QStringList& formats, int32_t& count)
{
    struct Picture {
        QString Text;
        QString Second;
        QString Third;
        QString Data;
        int32_t Uses = 0;
    };
    std::vector<Picture> pictures;  // in order of first use
    std::map<QString, size_t> index;
    for (const QString& text : formats) {
        auto it = GraphicField().globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            auto [pos, added] = index.try_emplace(m.captured(0), pictures.size());
            if (added) pictures.push_back({m.captured(0), m.captured(2), m.captured(3), m.captured(4), 0});
            ++pictures[pos->second].Uses;
        }
    }

    QString result;
    std::map<QString, QString> names;
    std::vector<QString> order;
    for (const auto& p : pictures) {
        if (p.Uses < 2) continue;
        const QString name = QStringLiteral("TRL") + QString::number(order.size() + 1);
        names.emplace(p.Text, name);
        order.push_back(name);
        result += QStringLiteral("~DGR:") + name + QStringLiteral(".GRF,") + p.Second + u',' + p.Third + u','
            + TrimLineBreaks(p.Data) + u'\n';
    }
    count = static_cast<int32_t>(order.size());

    for (const QString& text : formats) {
        if (names.empty()) {
            result += text;
            continue;
        }
        qsizetype last = 0;
        auto it = GraphicField().globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            const auto named = names.find(m.captured(0));
            if (named == names.end()) continue;
            result += QStringView(text).mid(last, m.capturedStart(0) - last);
            result += QStringLiteral("^XGR:") + named->second + QStringLiteral(".GRF,1,1");
            last = m.capturedEnd(0);
        }
        result += QStringView(text).mid(last);
    }
    if (!order.empty()) {
        result += QStringLiteral("^XA\n");
        for (const auto& name : order) result += QStringLiteral("^IDR:") + name + QStringLiteral(".GRF^FS\n");
        result += QStringLiteral("^XZ\n");
    }
    return result;
}

}  // namespace TarelBarcode::Core
