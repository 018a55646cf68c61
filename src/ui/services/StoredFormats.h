#pragma once

#include "ui/services/AppSettings.h"

#include <QString>

#include <optional>

namespace TarelBarcode::UI::Services {

// Which label format each printer already holds in its memory, by a short hash of the format
// text, kept in the settings.
class StoredFormats {
public:
    // The settings must outlive this object. The file is the settings store's default one
    // unless a path is given.
    explicit StoredFormats(AppSettings& settings, std::optional<QString> path = std::nullopt);

    bool IsStored(const QString& printer, const QString& storedPath, const QString& formatText) const;
    // Records the format under printer "|" path and writes the settings file.
    void Remember(const QString& printer, const QString& storedPath, const QString& formatText);

    // The first 16 upper-case hex digits of the SHA-256 of the UTF-8 text.
    static QString Hash(const QString& text);

private:
    static QString Key(const QString& printer, const QString& storedPath);
    AppSettings& settings_;
    std::optional<QString> path_;
};

}  // namespace TarelBarcode::UI::Services
