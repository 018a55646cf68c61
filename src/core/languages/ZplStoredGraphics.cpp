#include "core/languages/ZplStoredGraphics.h"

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

}  // namespace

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
