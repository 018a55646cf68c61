#include "ui/services/AppSettingsStore.h"

#include "ui/services/AppSettingsFields.h"
#include "ui/services/StorageFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <stdexcept>

namespace TarelBarcode::UI::Services {

namespace {

constexpr int MaxDepth = 64;

}  // namespace

AppLanguage AppSettings::DefaultLanguage()
{
    const QLocale locale;
    return QLocale::languageToCode(locale.language(), QLocale::ISO639Part1) == u"es" ? AppLanguage::Spanish
                                                                                     : AppLanguage::English;
}

QString AppSettingsStore::DefaultPath()
{
    // Asked each time: the configuration folder can change while the program runs (tests do it).
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("TarelBarcode/settings.json"));
}

QByteArray AppSettingsStore::Serialize(const AppSettings& settings)
{
    return QByteArray::fromStdString(Core::DumpJson(Core::ToJson(settings)));
}

AppSettings AppSettingsStore::Load(const std::optional<QString>& path)
{
    const QString file = path ? *path : DefaultPath();
    QFile in(file);
    if (!in.exists() || !in.open(QIODevice::ReadOnly)) return AppSettings{};
    QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError) return AppSettings{};
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    try {
        const Core::Json json = Core::ParseJson(data.constData(), data.constData() + data.size(), MaxDepth);
        if (json.is_null()) return AppSettings{};
        AppSettings settings;
        Core::FromJson(json, settings, "$");
        return settings;
    } catch (const Core::Json::exception&) {
        return AppSettings{};
    } catch (const std::runtime_error&) {
        return AppSettings{};
    }
}

std::optional<QString> AppSettingsStore::Save(const AppSettings& settings, const std::optional<QString>& path)
{
    const QString file = path ? *path : DefaultPath();
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Written beside the file and renamed over it, so a failed write keeps the previous file.
    try {
        LocalStorageFile(file).WriteAll(Serialize(settings));
    } catch (const StorageError& e) {
        return e.Message();
    }
    return std::nullopt;
}

}  // namespace TarelBarcode::UI::Services
