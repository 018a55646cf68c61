#pragma once

#include "ui/services/AppSettingsStore.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace TarelBarcode::Testing {

// The program's windows need a real X server; offscreen has no window manager to place them.
inline bool HasXServer()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") && qgetenv("QT_QPA_PLATFORM") != "offscreen";
}

// Settings, logs, history and secrets of the run stay in `home`; the program starts without its splash.
inline void UseProgramHome(const QTemporaryDir& home)
{
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    UI::Services::AppSettings settings;
    settings.ShowSplash = false;
    const QString folder = home.filePath(QStringLiteral("config/TarelBarcode"));
    QDir().mkpath(folder);
    UI::Services::AppSettingsStore::Save(settings, folder + QStringLiteral("/settings.json"));
}

}  // namespace TarelBarcode::Testing
