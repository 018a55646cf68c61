#include "ui/viewmodels/print/PrintWarningList.h"

#include "ui/localization/Texts.h"

namespace TarelBarcode::UI::ViewModels {

using Core::PrintWarning;
using Localization::Texts;

int PrintWarningList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant PrintWarningList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const PrintWarning& warning = items_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return Text(warning);
    case SeverityRole:
        return static_cast<int>(warning.Severity);
    case CodeRole:
        return static_cast<int>(warning.Code);
    case ObjectNameRole:
        return warning.ObjectName ? QVariant(*warning.ObjectName) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> PrintWarningList::roleNames() const
{
    return {{Qt::DisplayRole, "text"}, {SeverityRole, "severity"}, {CodeRole, "code"}, {ObjectNameRole, "objectName"}};
}

void PrintWarningList::Clear()
{
    if (items_.empty()) return;
    beginRemoveRows({}, 0, static_cast<int>(items_.size()) - 1);
    items_.clear();
    endRemoveRows();
}

void PrintWarningList::Append(const PrintWarning& warning)
{
    const int row = static_cast<int>(items_.size());
    beginInsertRows({}, row, row);
    items_.push_back(warning);
    endInsertRows();
}

void PrintWarningList::Replace(std::vector<PrintWarning> warnings)
{
    if (warnings == items_) return;
    beginResetModel();
    items_ = std::move(warnings);
    endResetModel();
}

void PrintWarningList::Refresh()
{
    if (items_.empty()) return;
    emit dataChanged(index(0), index(static_cast<int>(items_.size()) - 1), {Qt::DisplayRole, Qt::ToolTipRole});
}

QString PrintWarningList::Text(const PrintWarning& warning)
{
    Texts& texts = Texts::Current();
    QString argument = warning.Argument.value_or(QString());
    if (warning.Code == Core::WarningCode::RfidInvalid && warning.Argument) argument = texts[*warning.Argument];
    return texts.Format(warning.TextKey(), warning.ObjectName.value_or(QStringLiteral("—")), argument);
}

}  // namespace TarelBarcode::UI::ViewModels
