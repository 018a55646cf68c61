#pragma once

#include "core/editing/Snapping.h"
#include "core/model/DataSourceBinding.h"
#include "core/model/Units.h"
#include "printing/PrinterProfile.h"
#include "ui/localization/AppLanguage.h"
#include "ui/services/AppSkin.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace TarelBarcode::UI::Services {

using Localization::AppLanguage;

// The per-user settings of the application, kept whole in "settings.json".
class AppSettings {
public:
    AppLanguage Language = DefaultLanguage();
    AppSkin Skin = AppSkin::TarelLight;
    bool ShowSplash = true;
    std::vector<Printing::PrinterProfile> Printers;  // in the order of the printers screen
    std::optional<QString> LastPrinter;  // the name of the profile used last
    // Printer name, "|" and stored path -> the first 16 hex digits of the format's SHA-256.
    QMap<QString, QString> StoredFormats;
    QStringList RecentFiles;  // newest first
    bool ViewShowNames = true;
    bool ViewShowPrinterElements = true;
    bool ViewShowDataSources = true;
    Core::SnapMode ViewSnap = Core::SnapMode::Objects;
    int32_t ViewRotation = 0;  // quarter turns
    Core::LengthUnit Unit = Core::LengthUnit::Millimeter;
    // The shared global-counter store; its password lives in the secret store, never here.
    std::optional<Core::DataConnection> GlobalStore;

    // Spanish when the current user-interface locale's language is "es", else English.
    static AppLanguage DefaultLanguage();
};

}  // namespace TarelBarcode::UI::Services
