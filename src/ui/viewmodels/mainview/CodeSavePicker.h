#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

// One entry of a save dialog's type list.
struct SaveFileType {
    QString Name;
    QStringList Patterns;
    bool operator==(const SaveFileType&) const = default;
};

// What a save dialog is opened with.
struct SaveFileRequest {
    QString Title;
    QString SuggestedName;
    QString DefaultExtension;  // without the dot
    std::vector<SaveFileType> FileTypes;
    bool operator==(const SaveFileRequest&) const = default;
};

// Asks the user where to save. `done` receives the chosen local path, or nothing when the user
// cancelled; it may run later, after the dialog closed, but always on the UI thread.
class ICodeSavePicker {
public:
    virtual ~ICodeSavePicker() = default;
    virtual void PickSaveFile(const SaveFileRequest& request, std::function<void(std::optional<QString>)> done) = 0;
};

}  // namespace TarelBarcode::UI::ViewModels
