#include "printing/PrintHistory.h"

#include "core/model/JsonLayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <stdexcept>

namespace TarelBarcode::Printing {

using Core::Json;

template <class V>
void VisitFields(V& v, PrintHistoryEntry& e)
{
    v("When", e.When);
    v("User", e.User);
    v("Label", e.Label);
    v("Printer", e.Printer);
    v("Language", e.Language);
    v("Requested", e.Requested);
    v.Nullable("Printed", e.Printed);
    v("Outcome", e.Outcome);
    v("Notes", e.Notes);
    v("Data", e.Data);
    v("Seconds", e.Seconds);
}

namespace {

// 2^63: the first duration whose whole seconds leave the 64-bit range of the export.
constexpr double MaxSeconds = 9223372036854775808.0;

QMutex& FileLock()
{
    static QMutex lock;
    return lock;
}

// A text that a spreadsheet would take for a formula gets a leading quote.
QString Defused(const QString& text)
{
    if (!text.isEmpty()) {
        const QChar first = text.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r')
            return u'\'' + text;
    }
    return text;
}

QString Csv(const QString& field)
{
    if (field.contains(u';') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r')) {
        QString quoted = field;
        quoted.replace(u'"', QStringLiteral("\"\""));
        return u'"' + quoted + u'"';
    }
    return field;
}

}  // namespace

PrintHistoryNotifier* PrintHistory::Notifier()
{
    static PrintHistoryNotifier notifier;
    return &notifier;
}

QString PrintHistory::Path()
{
    static const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/TarelBarcode/print-history.jsonl");
    return path;
}

QString PrintHistory::CurrentUser()
{
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

void PrintHistory::Add(const PrintHistoryEntry& entry)
{
    const QByteArray line = QByteArray::fromStdString(Core::ToJson(entry).dump(-1, ' ', true)) + '\n';
    bool written = false;
    {
        QMutexLocker locker(&FileLock());
        const QString path = Path();
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) return;
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) return;
        const qint64 before = file.size();
        QByteArray bytes;
        if (before == 0) {
            bytes = "\xEF\xBB\xBF";
        } else {
            // A line cut short by a crash must not swallow the entry written after it.
            char last = 0;
            if (file.seek(before - 1) && file.read(&last, 1) == 1 && last != '\n') bytes = "\n";
        }
        bytes += line;
        written = file.write(bytes) == bytes.size() && file.flush();
        // Never leave half a line behind: what was there before stays as it was.
        if (!written) file.resize(before);
    }
    if (written) emit Notifier()->Changed();
}

std::vector<PrintHistoryEntry> PrintHistory::Load()
{
    QByteArray content;
    {
        QMutexLocker locker(&FileLock());
        QFile file(Path());
        if (!file.exists() || !file.open(QIODevice::ReadOnly)) return {};
        content = file.readAll();
    }
    if (content.startsWith("\xEF\xBB\xBF")) content.remove(0, 3);
    const QList<QByteArray> lines = content.split('\n');
    std::vector<PrintHistoryEntry> entries;
    for (auto it = lines.crbegin(); it != lines.crend() && static_cast<int>(entries.size()) < MaxLoaded; ++it) {
        QByteArray line = *it;
        if (line.endsWith('\r')) line.chop(1);
        if (line.trimmed().isEmpty()) continue;
        try {
            const Json json = Json::parse(line.constData(), line.constData() + line.size());
            if (json.is_null()) continue;
            PrintHistoryEntry entry;
            Core::FromJson(json, entry, "$");
            // A duration no whole number of seconds can hold is a damaged line, not a value to export.
            if (!(std::fabs(entry.Seconds) < MaxSeconds)) continue;
            entries.push_back(std::move(entry));
        } catch (const std::exception&) {
            // a damaged line costs only itself
        }
    }
    return entries;
}

void PrintHistory::Clear()
{
    {
        QMutexLocker locker(&FileLock());
        QFile file(Path());
        if (file.exists() && !file.remove())
            throw std::runtime_error(("The print history could not be deleted: " + file.errorString()).toStdString());
    }
    emit Notifier()->Changed();
}

void PrintHistory::ExportCsv(QIODevice& output, const std::vector<PrintHistoryEntry>& entries,
                             const std::function<QString(PrintOutcome)>& outcomeText, const QStringList& columnTitles)
{
    QByteArray out = "\xEF\xBB\xBF";
    auto writeLine = [&out](const QStringList& fields) {
        QStringList quoted;
        for (const auto& f : fields) quoted << Csv(f);
        out += quoted.join(u';').toUtf8() + "\r\n";
    };
    writeLine(columnTitles);
    for (const auto& e : entries) {
        writeLine({e.When.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), Defused(e.User), Defused(e.Label),
                   Defused(e.Printer), Defused(e.Language), QString::number(e.Requested),
                   e.Printed ? QString::number(*e.Printed) : QString(), Defused(outcomeText(e.Outcome)),
                   Defused(e.Data), Defused(e.Notes), QString::number(static_cast<qint64>(std::nearbyint(e.Seconds)))});
    }
    const bool ok = output.write(out) == out.size();
    output.close();
    if (!ok) throw std::runtime_error(("The export could not be written: " + output.errorString()).toStdString());
}

}  // namespace TarelBarcode::Printing
