#include "core/editing/UndoHistory.h"

#include "core/model/TlabSerializer.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace TarelBarcode::Core {

namespace {

// The document in the label-file format with its resources' bytes left out for the write:
// comparing megabytes of text per edit is what the shared bytes are there to avoid.
QByteArray WrittenWithoutResourceBytes(LabelDocument& document)
{
    std::vector<QByteArray> bytes;
    bytes.reserve(document.Resources.size());
    for (auto& resource : document.Resources) bytes.push_back(std::exchange(resource.Data, QByteArray()));
    struct PutBack {
        LabelDocument& Document;
        std::vector<QByteArray>& Bytes;
        ~PutBack()
        {
            for (size_t i = 0; i < Bytes.size(); ++i) Document.Resources[i].Data = std::move(Bytes[i]);
        }
    } putBack{document, bytes};
    return TlabSerializer::Serialize(document);
}

bool SameBytes(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// Both hold the same resource count (their writings are equal).
bool SameResourceBytes(const LabelDocument& a, const LabelDocument& b)
{
    if (a.Resources.size() != b.Resources.size()) return false;
    for (size_t i = 0; i < a.Resources.size(); ++i)
        if (!SameBytes(a.Resources[i].Data, b.Resources[i].Data)) return false;
    return true;
}

}  // namespace

UndoHistory::UndoHistory(int32_t capacity) : capacity_(capacity)
{}

void UndoHistory::Reset(LabelDocument& document)
{
    undo_.clear();
    redo_.clear();
    currentText_ = WrittenWithoutResourceBytes(document);
    current_ = document;
    hasBaseline_ = true;
    lastKey_.reset();
}

bool UndoHistory::Commit(LabelDocument& document, const std::optional<QString>& key)
{
    QByteArray text = WrittenWithoutResourceBytes(document);
    if (hasBaseline_ && text == currentText_ && SameResourceBytes(document, current_)) return false;

    // Without a baseline there is no earlier state to go back to, only a first one.
    const bool merge = key && lastKey_ && *key == *lastKey_ && !undo_.empty();
    LabelDocument next = SnapshotOf(document);
    if (hasBaseline_ && !merge) {
        undo_.push_back(std::move(current_));
        while (static_cast<int64_t>(undo_.size()) > std::max(capacity_, 0)) undo_.pop_front();
    }
    current_ = std::move(next);
    currentText_ = std::move(text);
    hasBaseline_ = true;
    redo_.clear();
    lastKey_ = key;
    return true;
}

void UndoHistory::MarkSaved(LabelDocument& document)
{
    currentText_ = WrittenWithoutResourceBytes(document);
    current_ = SnapshotOf(document);
    for (auto* states : {&undo_, &redo_})
        for (LabelDocument& state : *states) {
            state.Name = document.Name;
            state.Created = document.Created;
            state.Modified = document.Modified;
        }
    hasBaseline_ = true;
    // Typing after the save starts a step of its own, so the saved state can be gone back to.
    lastKey_.reset();
}

LabelDocument UndoHistory::SnapshotOf(const LabelDocument& document) const
{
    LabelDocument snapshot = document;
    for (size_t i = 0; i < snapshot.Resources.size() && i < current_.Resources.size(); ++i) {
        QByteArray& data = snapshot.Resources[i].Data;
        const QByteArray& before = current_.Resources[i].Data;
        if (data.constData() != before.constData() && SameBytes(data, before)) data = before;
    }
    return snapshot;
}

bool UndoHistory::Undo(LabelDocument& document)
{
    return Step(document, undo_, redo_);
}

bool UndoHistory::Redo(LabelDocument& document)
{
    return Step(document, redo_, undo_);
}

bool UndoHistory::Step(LabelDocument& document, std::deque<LabelDocument>& from, std::deque<LabelDocument>& to)
{
    if (from.empty()) return false;
    to.push_back(std::move(current_));
    current_ = std::move(from.back());
    from.pop_back();
    currentText_ = WrittenWithoutResourceBytes(current_);
    // The next commit must not merge with one made before this step.
    lastKey_.reset();
    // A copy, so the snapshot stays apart from the objects the views will change.
    CopyInto(LabelDocument(current_), document);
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
