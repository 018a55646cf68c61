#pragma once

#include "core/model/PrintWarning.h"

#include <QAbstractListModel>

#include <vector>

namespace TarelBarcode::UI::ViewModels {

// The warnings of a compile as a list model: the display role is the warning's text in the
// current language, SeverityRole its severity as an integer.
class PrintWarningList : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SeverityRole = Qt::UserRole + 1, CodeRole, ObjectNameRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<Core::PrintWarning>& Items() const { return items_; }
    bool IsEmpty() const { return items_.empty(); }
    void Clear();
    void Append(const Core::PrintWarning& warning);
    // The whole list at once, announced as one reset; nothing is announced when it is the same.
    void Replace(std::vector<Core::PrintWarning> warnings);
    // Announces every row's text again, as after a language switch.
    void Refresh();

    // "Warn" + the code's name, with {0} the object's name (an em dash without one) and {1} the argument;
    // an RFID check's argument is itself a text key.
    static QString Text(const Core::PrintWarning& warning);

private:
    std::vector<Core::PrintWarning> items_;
};

}  // namespace TarelBarcode::UI::ViewModels
