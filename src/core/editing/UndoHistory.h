#pragma once

#include "core/model/LabelDocument.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <optional>

namespace TarelBarcode::Core {

// Undo and redo by whole-document snapshots in the label-file format.
class UndoHistory {
public:
    explicit UndoHistory(int32_t capacity);

    // Starts over from the document: no steps, no key.
    void Reset(LabelDocument& document);
    // False when the document is byte for byte as last recorded. A commit with the same key as
    // the one before replaces the current state instead of adding a step.
    bool Commit(LabelDocument& document, const std::optional<QString>& key = std::nullopt);
    bool Undo(LabelDocument& document);
    bool Redo(LabelDocument& document);

    int32_t Capacity() const { return capacity_; }
    int32_t UndoCount() const { return static_cast<int32_t>(undo_.size()); }
    int32_t RedoCount() const { return static_cast<int32_t>(redo_.size()); }
    const QByteArray& Current() const { return current_; }

    // Everything but the schema version and the timestamps.
    static void CopyInto(LabelDocument&& source, LabelDocument& target);

private:
    bool Step(LabelDocument& document, std::deque<QByteArray>& from, std::deque<QByteArray>& to);

    int32_t capacity_;
    std::deque<QByteArray> undo_;
    std::deque<QByteArray> redo_;
    QByteArray current_;
    bool hasBaseline_ = false;
    std::optional<QString> lastKey_;
};

}  // namespace TarelBarcode::Core
