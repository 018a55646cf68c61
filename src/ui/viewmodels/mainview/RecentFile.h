#pragma once

#include <QString>

namespace TarelBarcode::UI::ViewModels {

// One entry of the recent files that the backstage's home page lists.
struct RecentFile {
    QString Path;

    // The file name without its extension.
    QString Name() const;
    // The folder part of the path; empty when the path has none.
    QString Folder() const;
    bool operator==(const RecentFile&) const = default;
};

}  // namespace TarelBarcode::UI::ViewModels
