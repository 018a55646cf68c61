#include "ui/services/StoredFormats.h"

#include "ui/services/AppSettingsStore.h"

#include <QCryptographicHash>

namespace TarelBarcode::UI::Services {

StoredFormats::StoredFormats(AppSettings& settings, std::optional<QString> path)
    : settings_(settings),
      path_(std::move(path))
{}

QString StoredFormats::Key(const QString& printer, const QString& storedPath)
{
    return printer + u'|' + storedPath;
}

bool StoredFormats::IsStored(const QString& printer, const QString& storedPath, const QString& formatText) const
{
    const auto it = settings_.StoredFormats.constFind(Key(printer, storedPath));
    return it != settings_.StoredFormats.cend() && *it == Hash(formatText);
}

void StoredFormats::Remember(const QString& printer, const QString& storedPath, const QString& formatText)
{
    settings_.StoredFormats.insert(Key(printer, storedPath), Hash(formatText));
    AppSettingsStore::Save(settings_, path_);
}

QString StoredFormats::Hash(const QString& text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().toUpper().left(16));
}

}  // namespace TarelBarcode::UI::Services
