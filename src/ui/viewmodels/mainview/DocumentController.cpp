#include "ui/viewmodels/mainview/DocumentController.h"

#include "ui/localization/Texts.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/mainview/Panels.h"

#include <QKeySequence>
#include <QSet>

#include <algorithm>

namespace TarelBarcode::UI::ViewModels {

using Core::LabelDocument;
using Core::LabelObject;
using Core::ObjectRefs;
using Localization::Texts;

DocumentController::DocumentController(ICodePanel& codePanel, IPropertiesPanel& properties,
                                       const Core::IObjectMeasure& measure, QObject* parent)
    : ObservableObject(parent),
      codePanel_(codePanel),
      properties_(properties),
      measure_(measure)
{
    history_.Reset(document_);
}

void DocumentController::SyncSizes()
{
    Core::LabelEditing::SyncStoredSizes(document_, measure_);
}

void DocumentController::SetDocument(LabelDocument document)
{
    document_ = std::move(document);
    // Sizes measured on opening are part of the label as opened, not a change to save.
    SyncSizes();
    history_.Reset(document_);
    selection_.clear();
    SetIsDirty(false);
    codePanel_.Show(document_);
    Notify(&DocumentController::DocumentChanged);
    properties_.Show(document_, selection_);
    emit StateChanged();
}

void DocumentController::SetIsDirty(bool dirty)
{
    SetProperty(isDirty_, dirty, &DocumentController::IsDirtyChanged);
}

void DocumentController::AcceptAsBaseline()
{
    SyncSizes();
    history_.Reset(document_);
    SetIsDirty(false);
}

void DocumentController::MarkSaved()
{
    history_.MarkSaved(document_);
    SetIsDirty(false);
}

void DocumentController::SetSelectionText(const QString& text)
{
    SetProperty(selectionText_, text, &DocumentController::SelectionTextChanged);
}

// ---- Change pipeline

void DocumentController::Commit(const std::optional<QString>& key, bool refresh)
{
    // The step holds the sizes the change gives, so undo and redo bring back matching ones.
    SyncSizes();
    if (!history_.Commit(document_, key)) {
        if (refresh) emit SurfaceRefreshRequested();
        return;
    }
    SetIsDirty(true);
    AfterChange(refresh, key.has_value());
}

void DocumentController::AfterChange(bool refresh, bool typing)
{
    // A change may have removed selected objects; the surface's next report replaces the rest.
    const ObjectRefs present = Core::LabelEditing::Flatten(document_.Objects);
    const auto dropped = std::erase_if(
        selection_, [&](LabelObject* o) { return std::find(present.begin(), present.end(), o) == present.end(); });
    if (refresh) emit SurfaceRefreshRequested();
    if (typing)
        codePanel_.RecompileSoon();
    else
        codePanel_.Recompile();
    emit ContentChanged();
    // The panel must not reload an object that is gone: it gets the remaining selection instead.
    if (dropped > 0)
        properties_.Show(document_, selection_);
    else
        properties_.Refresh();
    emit StateChanged();
}

void DocumentController::Undo()
{
    StepHistory(&Core::UndoHistory::Undo);
}

void DocumentController::Redo()
{
    StepHistory(&Core::UndoHistory::Redo);
}

void DocumentController::StepHistory(bool (Core::UndoHistory::*step)(LabelDocument&))
{
    QSet<QString> selectedIds;
    for (const LabelObject* object : selection_) selectedIds.insert(object->Id);
    if (!(history_.*step)(document_)) return;
    // The restore rebuilt every object, so the old pointers are gone, also the panel's.
    selection_.clear();
    properties_.Show(document_, selection_);
    SetIsDirty(true);
    AfterChange(true);
    ObjectRefs reselected;
    for (LabelObject* object : Core::LabelEditing::Flatten(document_.Objects))
        if (selectedIds.contains(object->Id)) reselected.push_back(object);
    emit SelectRequested(reselected);
}

// ---- Selection

void DocumentController::OnSelectionChanged(const ObjectRefs& objects)
{
    selection_ = objects;
    if (selection_.empty())
        SetSelectionText(QString());
    else if (selection_.size() == 1)
        SetSelectionText(Texts::Current().Format("StatusSelectedOne", selection_.front()->Name));
    else
        SetSelectionText(Texts::Current().Format("StatusSelectedMany", static_cast<qlonglong>(selection_.size())));
    properties_.Show(document_, selection_);
    emit StateChanged();
}

ObjectRefs DocumentController::TopLevelSelection() const
{
    ObjectRefs top;
    for (const auto& object : document_.Objects)
        if (std::find(selection_.begin(), selection_.end(), object.get()) != selection_.end())
            top.push_back(object.get());
    return top;
}

bool DocumentController::HasGroupSelected() const
{
    return std::any_of(selection_.begin(), selection_.end(),
                       [](const LabelObject* o) { return o->Kind() == Core::ObjectKind::Group; });
}

// ---- Commands

Command* DocumentController::UndoCommand()
{
    return LazyCommand(
        undoCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+Z"))}}, [this] { Undo(); },
        [this](const QVariant&) { return CanUndo(); });
}

Command* DocumentController::RedoCommand()
{
    return LazyCommand(
        redoCommand_, this,
        Keys{{QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}},
        [this] { Redo(); }, [this](const QVariant&) { return CanRedo(); });
}

void DocumentController::NotifyCommands()
{
    // Only commands that exist can have views bound to them.
    for (Command* command : {undoCommand_, redoCommand_})
        if (command) command->NotifyCanExecuteChanged();
}

}  // namespace TarelBarcode::UI::ViewModels
