#include "ui/services/PrinterStore.h"

#include "ui/services/AppSettingsStore.h"

namespace TarelBarcode::UI::Services {

using Printing::PrinterProfile;

int PrinterCollection::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant PrinterCollection::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) return {};
    return items_[static_cast<size_t>(index.row())].Name;
}

void PrinterCollection::Append(PrinterProfile profile)
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    items_.push_back(std::move(profile));
    endInsertRows();
}

void PrinterCollection::Clear()
{
    if (items_.empty()) return;
    beginRemoveRows({}, 0, rowCount() - 1);
    items_.clear();
    endRemoveRows();
}

PrinterStore::PrinterStore(AppSettings& settings, std::optional<QString> path)
    : settings_(settings),
      path_(std::move(path))
{
    for (const auto& p : settings_.Printers) printers_.Append(p);
}

const PrinterProfile* PrinterStore::Default() const
{
    for (const auto& p : printers_.Items())
        if (p.IsDefault) return &p;
    return printers_.Items().empty() ? nullptr : &printers_.Items().front();
}

const PrinterProfile* PrinterStore::Last() const
{
    if (settings_.LastPrinter)
        if (const auto* p = Find(*settings_.LastPrinter)) return p;
    return Default();
}

const PrinterProfile* PrinterStore::Find(const QString& name) const
{
    if (name.isNull()) return nullptr;
    for (const auto& p : printers_.Items())
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

std::optional<QString> PrinterStore::Replace(std::vector<PrinterProfile> profiles)
{
    printers_.Clear();
    for (auto& p : profiles) printers_.Append(std::move(p));
    return Save();
}

void PrinterStore::Remember(const PrinterProfile* profile)
{
    settings_.LastPrinter = profile ? std::optional<QString>(profile->Name) : std::nullopt;
    Save();
}

std::optional<QString> PrinterStore::Save()
{
    settings_.Printers = printers_.Items();
    return AppSettingsStore::Save(settings_, path_);
}

}  // namespace TarelBarcode::UI::Services
