#pragma once

#include "core/editing/LabelEditing.h"
#include "core/editing/ObjectMeasure.h"
#include "core/editing/UndoHistory.h"
#include "core/model/LabelDocument.h"
#include "ui/viewmodels/common/ObservableObject.h"

#include <QString>

#include <memory>
#include <optional>

namespace TarelBarcode::UI::ViewModels {

class Command;
class ICodePanel;
class IPropertiesPanel;

// The one open label: its undo history, the selection and the change pipeline that records a
// change and keeps the code and properties panels on the label. The main window's other parts
// follow ContentChanged and StateChanged. The sizes of texts and barcodes are stored as part of the
// change that caused them, so every step holds the sizes its objects are drawn at. Everything runs
// on the user-interface thread.
class DocumentController : public ObservableObject {
    Q_OBJECT

public:
    static constexpr int32_t UndoCapacity = 200;

    // Both panels and the measure must outlive the controller.
    DocumentController(ICodePanel& codePanel, IPropertiesPanel& properties, const Core::IObjectMeasure& measure,
                       QObject* parent = nullptr);

    Core::LabelDocument& Document() { return document_; }
    const Core::LabelDocument& Document() const { return document_; }
    // Replaces the open label: new undo baseline, empty selection, clean.
    void SetDocument(Core::LabelDocument document);
    bool IsDirty() const { return isDirty_; }
    void SetIsDirty(bool dirty);
    const Core::UndoHistory& History() const { return history_; }
    // The label as it stands becomes the history's baseline, and clean.
    void AcceptAsBaseline();
    // The label as it stands was saved: no step of its own, and clean.
    void MarkSaved();

    // ---- Change pipeline
    // Records one change: an undo step (merged with the previous one of the same key), dirty
    // flag and refresh of the panels, only when the label's bytes really changed.
    void Commit(const std::optional<QString>& key = std::nullopt, bool refresh = true);
    // A keyed step (typing in a field) compiles the code panel once the typing pauses.
    void AfterChange(bool refresh, bool typing = false);
    void Undo();
    void Redo();
    bool CanUndo() const { return history_.UndoCount() > 0; }
    bool CanRedo() const { return history_.RedoCount() > 0; }

    // ---- Selection
    // The design surface's new selection.
    void OnSelectionChanged(const Core::ObjectRefs& objects);
    const Core::ObjectRefs& Selection() const { return selection_; }
    // The selected objects that lie directly in the document's objects, in document order.
    Core::ObjectRefs TopLevelSelection() const;
    bool HasSelection() const { return !selection_.empty(); }
    bool HasTwoOrMore() const { return selection_.size() >= 2; }
    bool HasThreeOrMore() const { return selection_.size() >= 3; }
    bool HasGroupSelected() const;
    // Asks the design surface to select exactly these objects.
    void RequestSelection(const Core::ObjectRefs& objects) { emit SelectRequested(objects); }
    // The status bar's text while nothing else is shown there.
    QString SelectionText() const { return selectionText_; }
    void SetSelectionText(const QString& text);

    Command* UndoCommand();
    Command* RedoCommand();
    // Its commands ask again whether they can run.
    void NotifyCommands();
    // Whatever follows StateChanged asks again, when something besides the label changed.
    void NotifyState() { emit StateChanged(); }

signals:
    void DocumentChanged();
    void IsDirtyChanged();
    void SelectionTextChanged();
    // A recorded change, after the code panel recompiled and before the properties panel reloads.
    void ContentChanged();
    // What commands depend on changed: the content, the selection or the document.
    void StateChanged();
    void SurfaceRefreshRequested();
    // Select exactly these objects (pointers into the open document).
    void SelectRequested(const TarelBarcode::Core::ObjectRefs& objects);

private:
    void StepHistory(bool (Core::UndoHistory::*step)(Core::LabelDocument&));
    void SyncSizes();

    ICodePanel& codePanel_;
    IPropertiesPanel& properties_;
    const Core::IObjectMeasure& measure_;
    Core::UndoHistory history_{UndoCapacity};
    Core::LabelDocument document_;
    Core::ObjectRefs selection_;
    bool isDirty_ = false;
    QString selectionText_;

    Command* undoCommand_ = nullptr;
    Command* redoCommand_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
