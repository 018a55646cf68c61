#pragma once

#include "ui/services/AppSettings.h"

#include <QString>

#include <optional>

namespace TarelBarcode::UI::Services {

// Loads and saves the whole settings object; neither throws for the file's sake.
class AppSettingsStore {
public:
    // "TarelBarcode/settings.json" in the user's configuration folder, fixed once per process.
    static QString DefaultPath();

    // The settings in the file; the defaults when it is missing, unreadable or malformed.
    static AppSettings Load(const std::optional<QString>& path = std::nullopt);
    // Replaces the file with the whole object. A failure leaves the previous file as it was and
    // gives the system's reason; none when written.
    static std::optional<QString> Save(const AppSettings& settings, const std::optional<QString>& path = std::nullopt);

    static QByteArray Serialize(const AppSettings& settings);
};

}  // namespace TarelBarcode::UI::Services
