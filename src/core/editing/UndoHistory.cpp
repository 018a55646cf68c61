#include "core/editing/UndoHistory.h"

#include "core/model/TlabSerializer.h"

namespace TarelBarcode::Core {

UndoHistory::UndoHistory(int32_t capacity) : capacity_(capacity)
{}

void UndoHistory::Reset(LabelDocument& document)
{
    undo_.clear();
    redo_.clear();
    current_ = TlabSerializer::Serialize(document);
    hasBaseline_ = true;
    lastKey_.reset();
}

bool UndoHistory::Commit(LabelDocument& document, const std::optional<QString>& key)
{
    QByteArray bytes = TlabSerializer::Serialize(document);
    if (hasBaseline_ && bytes == current_) return false;

    // Without a baseline there is no earlier state to go back to, only a first one.
    const bool merge = key && lastKey_ && *key == *lastKey_ && !undo_.empty();
    if (hasBaseline_ && !merge) {
        undo_.push_back(std::move(current_));
        while (static_cast<int64_t>(undo_.size()) > std::max(capacity_, 0)) undo_.pop_front();
    }
    current_ = std::move(bytes);
    hasBaseline_ = true;
    redo_.clear();
    lastKey_ = key;
    return true;
}

bool UndoHistory::Undo(LabelDocument& document)
{
    return Step(document, undo_, redo_);
}

bool UndoHistory::Redo(LabelDocument& document)
{
    return Step(document, redo_, undo_);
}

bool UndoHistory::Step(LabelDocument& document, std::deque<QByteArray>& from, std::deque<QByteArray>& to)
{
    if (from.empty()) return false;
    to.push_back(std::move(current_));
    current_ = std::move(from.back());
    from.pop_back();
    // The next commit must not merge with one made before this step.
    lastKey_.reset();
    CopyInto(TlabSerializer::Deserialize(current_), document);
    return true;
}

void UndoHistory::CopyInto(LabelDocument&& source, LabelDocument& target)
{
    target.Name = std::move(source.Name);
    target.Description = std::move(source.Description);
    target.Author = std::move(source.Author);
    target.Style = std::move(source.Style);
    target.Storage = std::move(source.Storage);
    target.Rfid = std::move(source.Rfid);
    target.Setup = std::move(source.Setup);
    target.Printer = std::move(source.Printer);
    target.PrintDefaults = std::move(source.PrintDefaults);
    target.DataSource = std::move(source.DataSource);
    target.Variables = std::move(source.Variables);
    target.LookupTables = std::move(source.LookupTables);
    target.Objects = std::move(source.Objects);
    target.Resources = std::move(source.Resources);
}

}  // namespace TarelBarcode::Core
