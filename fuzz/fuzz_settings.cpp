// The settings file: whatever it holds loads (defaults where it is damaged), and what was
// loaded saves and loads back the same.

#include "FuzzSupport.h"

#include "ui/services/AppSettingsStore.h"

#include <QDir>
#include <QFile>

using namespace TarelBarcode::UI::Services;
using TarelBarcode::Fuzzing::Finding;

namespace {
QString FolderPath()
{
    static const QString path = [] {
        const QString p = QDir::tempPath() + QStringLiteral("/tarel-fuzz-settings-") + QString::number(getpid());
        QDir().mkpath(p);
        return p;
    }();
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = FolderPath() + QStringLiteral("/settings.json");
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const AppSettings loaded = AppSettingsStore::Load(file);
    const QByteArray saved = AppSettingsStore::Serialize(loaded);
    AppSettingsStore::Save(loaded, file);
    if (AppSettingsStore::Serialize(AppSettingsStore::Load(file)) != saved) Finding("settings change on a rewrite");
    return 0;
}
