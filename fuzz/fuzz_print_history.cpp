// The print history file: damaged lines are skipped, every entry read exports, and entries
// written again read back unchanged.

#include "FuzzSupport.h"

#include "printing/PrintHistory.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

using namespace TarelBarcode::Printing;
using TarelBarcode::Fuzzing::Finding;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const QString home = QDir::tempPath() + QStringLiteral("/tarel-fuzz-history-") + QString::number(getpid());
    QDir().mkpath(home);
    setenv("XDG_DATA_HOME", home.toLocal8Bit().constData(), 1);
    // Clearing removes the file only, so its folder is made once.
    QDir().mkpath(QFileInfo(PrintHistory::Path()).absolutePath());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile out(PrintHistory::Path());
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const std::vector<PrintHistoryEntry> read = PrintHistory::Load();
    QBuffer csv;
    csv.open(QIODevice::WriteOnly);
    PrintHistory::ExportCsv(
        csv, read, [](PrintOutcome) { return QStringLiteral("o"); }, QStringList());

    PrintHistory::Clear();
    for (auto it = read.rbegin(); it != read.rend(); ++it) PrintHistory::Add(*it);
    const std::vector<PrintHistoryEntry> again = PrintHistory::Load();
    if (again.size() != read.size()) Finding("entries lost on a rewrite");
    for (size_t i = 0; i < read.size(); ++i)
        if (!(again[i] == read[i])) Finding("an entry changed on a rewrite:", read[i].When.toString(Qt::ISODateWithMs));
    return 0;
}
