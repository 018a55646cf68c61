#pragma once

#include "core/model/LabelDocument.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <optional>

namespace TarelBarcode::Core {

// Undo and redo by whole-document snapshots. A snapshot is a copy of the document; the bytes of
// its embedded resources are shared with the document and the other snapshots while they stay
// unchanged, so a step on a label with a large picture costs the label's objects, not its picture.
class UndoHistory {
public:
    explicit UndoHistory(int32_t capacity);

    // Starts over from the document: no steps, no key.
    void Reset(LabelDocument& document);
    // False when the document is as last recorded, byte for byte in the label-file format. A
    // commit with the same key as the one before replaces the current state instead of adding
    // a step.
    bool Commit(LabelDocument& document, const std::optional<QString>& key = std::nullopt);
    bool Undo(LabelDocument& document);
    bool Redo(LabelDocument& document);

    // The document as it stands was written to its file. What the write itself changed (name,
    // dates, pictures nothing shows) is no step: it replaces the current state, and every step
    // takes the new name and dates, so undoing past the save keeps the file's name.
    void MarkSaved(LabelDocument& document);

    int32_t Capacity() const { return capacity_; }
    int32_t UndoCount() const { return static_cast<int32_t>(undo_.size()); }
    int32_t RedoCount() const { return static_cast<int32_t>(redo_.size()); }
    // The current state in the label-file format, without the bytes of its resources (those are
    // compared apart).
    const QByteArray& Current() const { return currentText_; }

    // Everything but the schema version and the timestamps.
    static void CopyInto(LabelDocument&& source, LabelDocument& target);

private:
    bool Step(LabelDocument& document, std::deque<LabelDocument>& from, std::deque<LabelDocument>& to);
    // A copy of the document whose resource bytes, where equal to the current snapshot's, are
    // taken from it, so equal bytes read anew are not held twice.
    LabelDocument SnapshotOf(const LabelDocument& document) const;

    int32_t capacity_;
    std::deque<LabelDocument> undo_;
    std::deque<LabelDocument> redo_;
    LabelDocument current_;
    QByteArray currentText_;
    bool hasBaseline_ = false;
    std::optional<QString> lastKey_;
};

}  // namespace TarelBarcode::Core
