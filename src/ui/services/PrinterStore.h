#pragma once

#include "printing/PrinterProfile.h"
#include "ui/services/AppSettings.h"

#include <QAbstractListModel>
#include <QString>

#include <optional>
#include <vector>

namespace TarelBarcode::UI::Services {

// The printer profiles the screens bind to; additions and removals are announced as rows.
class PrinterCollection : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    // The profile's Name for the display role.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    qsizetype Count() const { return static_cast<qsizetype>(items_.size()); }
    const Printing::PrinterProfile& At(qsizetype i) const { return items_.at(static_cast<size_t>(i)); }
    // Changing a profile in place is kept in memory and written by the next Save.
    Printing::PrinterProfile& At(qsizetype i) { return items_.at(static_cast<size_t>(i)); }
    const std::vector<Printing::PrinterProfile>& Items() const { return items_; }

    void Append(Printing::PrinterProfile profile);
    void Clear();

private:
    std::vector<Printing::PrinterProfile> items_;
};

// The printer profiles of the settings file for the running program; every change through it
// writes the whole settings file.
class PrinterStore {
public:
    // The settings must outlive the store. The file is the settings store's default one unless
    // a path is given.
    explicit PrinterStore(AppSettings& settings, std::optional<QString> path = std::nullopt);

    PrinterCollection& Printers() { return printers_; }
    const PrinterCollection& Printers() const { return printers_; }

    // The first profile marked default, else the first profile; none without profiles.
    const Printing::PrinterProfile* Default() const;
    // The profile named by the settings' last printer, else Default.
    const Printing::PrinterProfile* Last() const;
    // By name ignoring case; none for a null or unknown name.
    const Printing::PrinterProfile* Find(const QString& name) const;

    // The list is taken as a copy first, so passing the store's own list keeps it. When the file
    // can't be written the list is kept in memory and the system's reason is returned.
    std::optional<QString> Replace(std::vector<Printing::PrinterProfile> profiles);
    void Remember(const Printing::PrinterProfile* profile);
    // The system's reason when the file could not be written.
    std::optional<QString> Save();

private:
    AppSettings& settings_;
    std::optional<QString> path_;
    PrinterCollection printers_;
};

}  // namespace TarelBarcode::UI::Services
