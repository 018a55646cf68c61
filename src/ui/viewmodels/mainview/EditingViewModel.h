#pragma once

#include "core/editing/LabelEditing.h"
#include "core/editing/ObjectFactory.h"
#include "core/model/LabelDocument.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/mainview/PartLinks.h"

#include <QPointF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

namespace TarelBarcode::UI::Services {
class IStorageFile;
}

namespace TarelBarcode::UI::ViewModels {

class Command;
class DocumentController;

// The editing commands of the open label: placing tools, the object clipboard, arranging, grouping,
// locking, the inline text editor's commit and the pictures of image objects. Pictures come from
// the host's storage through the dialogs. The label must outlive it.
class EditingViewModel : public ObservableObject {
    Q_OBJECT

public:
    // The image picked for an image object, with the size it gets on the label.
    struct PickedImage {
        Core::EmbeddedResource Resource;
        int32_t Width = 0;
        int32_t Height = 0;
    };

    EditingViewModel(DocumentController& label, DialogsSource dialogs, QObject* parent = nullptr);

    // ---- Placing tools
    std::optional<Core::NewObjectKind> ActiveTool() const { return activeTool_; }
    void SetActiveTool(std::optional<Core::NewObjectKind> tool);
    bool IsPlacing() const { return activeTool_.has_value(); }
    // Choosing the active tool again leaves placing mode.
    void SelectTool(Core::NewObjectKind kind);
    bool CancelTool();
    // The variable the next placed text shows; set by inserting a variable.
    void SetPendingVariable(std::optional<QString> variableName) { pendingVariable_ = std::move(variableName); }
    const std::optional<QString>& PendingVariable() const { return pendingVariable_; }
    // Places one object of the active tool at the clicked point (micrometres), on a 250 µm grid.
    QCoro::Task<> PlaceObjectAsync(QPointF at);
    void LinkPending(Core::LabelObject& placed);

    // ---- Clipboard and arranging
    void Copy();
    void Cut();
    void Paste();
    void Duplicate();
    void Delete();
    void AddCopies(Core::ObjectList copies, int32_t offset);
    void Align(Core::AlignMode mode);
    void DistributeHorizontally();
    void DistributeVertically();
    void BringToFront();
    void SendToBack();
    void Group();
    void Ungroup();
    void ToggleLock();
    // The inline text editor's commit.
    void SetTextValue(Core::TextObject& text, const QString& value);
    // The object clipboard (one per process) holds something.
    static bool CanPaste();

    // ---- Pictures
    QCoro::Task<std::optional<PickedImage>> PickImageAsync();
    // The properties panel's request for a new picture of an image object.
    QCoro::Task<> ChangeImageAsync(Core::ImageObject* image);
    // The media type of a picture by its file name's extension.
    static QString MediaType(const QString& fileName);

    // ---- Commands, made on first read and kept
    Command* SelectToolCommand();  // parameter: a NewObjectKind
    Command* CopyCommand();
    Command* CutCommand();
    Command* PasteCommand();
    Command* DuplicateCommand();
    Command* DeleteCommand();
    Command* AlignCommand();  // parameter: an AlignMode
    Command* DistributeHorizontallyCommand();
    Command* DistributeVerticallyCommand();
    Command* BringToFrontCommand();
    Command* SendToBackCommand();
    Command* GroupCommand();
    Command* UngroupCommand();
    Command* ToggleLockCommand();

signals:
    void ActiveToolChanged();
    void IsPlacingChanged();

private:
    void NotifyCommands();
    void PlaceObject(Core::NewObjectKind kind, QPointF at, std::optional<PickedImage> picked);
    std::optional<PickedImage> ReadPicture(Services::IStorageFile& file) const;

    DocumentController& label_;
    DialogsSource dialogs_;
    std::optional<Core::NewObjectKind> activeTool_;
    std::optional<QString> pendingVariable_;
    int32_t pasteCount_ = 0;

    Command* selectToolCommand_ = nullptr;
    Command* copyCommand_ = nullptr;
    Command* cutCommand_ = nullptr;
    Command* pasteCommand_ = nullptr;
    Command* duplicateCommand_ = nullptr;
    Command* deleteCommand_ = nullptr;
    Command* alignCommand_ = nullptr;
    Command* distributeHorizontallyCommand_ = nullptr;
    Command* distributeVerticallyCommand_ = nullptr;
    Command* bringToFrontCommand_ = nullptr;
    Command* sendToBackCommand_ = nullptr;
    Command* groupCommand_ = nullptr;
    Command* ungroupCommand_ = nullptr;
    Command* toggleLockCommand_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
