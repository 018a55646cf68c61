#pragma once

#include "core/model/PrintJob.h"
#include "core/model/PrintWarning.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {

class DatabaseFieldVariable;

// The label of a record job with the record's values left out: the code every record's label
// repeats, and between its pieces the slots each record fills. A language makes one from a
// record's pass when every record whose values its slots take compiles to exactly that code with
// the same warnings, so such records are written without a compile of their own.
class RecordTemplate {
public:
    // What fills a slot: a record field's value as its variable gives it, or the record's copies.
    struct Slot {
        const DatabaseFieldVariable* Field = nullptr;  // none: the copies
        // Whether the value goes into the code as it stands; a record with a value a slot refuses
        // takes the whole compile.
        std::function<bool(const QString& value)> Takes;
        // The copies as the code writes them: zero-padded to this many digits, and at most this
        // many in one label pass (more are split into passes, which only the compile writes).
        int32_t Digits = 0;
        int64_t MostCopies = std::numeric_limits<int32_t>::max();
    };

    // The pieces around the slots, one more than there are slots, and the warnings of the pass
    // they were cut from; recall when the code is a stored format's recall. None unless the sample record, the one of
    // that pass, fills them to exactly the code of its pass.
    static std::shared_ptr<const RecordTemplate> Make(std::vector<QString> pieces, std::vector<Slot> fills,
                                                      std::vector<PrintWarning> warnings, const PrintRecord& sample,
                                                      const QString& code, bool recall = false);

    // The same for code whose bytes are not its text in UTF-8: the pieces' bytes given apart, and
    // the values written in Latin-1 when latin1 (a value beyond it takes the whole compile).
    static std::shared_ptr<const RecordTemplate> Make(std::vector<QByteArray> bytes, std::vector<QString> pieces,
                                                      std::vector<Slot> fills, std::vector<PrintWarning> warnings,
                                                      const PrintRecord& sample, const QByteArray& data,
                                                      const QString& code, bool latin1);

    // Appends the record's label to the bytes and, when given, the text; false, with nothing
    // appended, when a value needs the whole compile.
    bool Write(const PrintRecord& record, QByteArray& data, QString* text) const;

    // The bytes and characters Write would append for the record; none when a value needs the
    // whole compile.
    struct Size {
        qsizetype Bytes = 0;
        qsizetype Characters = 0;
    };
    std::optional<Size> Measure(const PrintRecord& record) const;
    // Writes the label of a record Measure gave a size for into room of that size, at data and,
    // when not null, text, and moves both past it. The slots' checks of the values, which Measure
    // made, are not made again; false, with nothing written, for a record without a slot's field.
    bool WriteAt(const PrintRecord& record, char*& data, QChar*& text) const;

    // Where a field slot of a page of several labels takes its value: a field of one cell's
    // record as the label's variable gives it, or a text every page prints the same.
    struct CellValue {
        int32_t Cell = 0;
        const DatabaseFieldVariable* Field = nullptr;  // none: Steady
        QString Steady;
    };
    // This page's template reading each field slot's value straight from the cells' records, the
    // slot known by its field's name; none where a slot has no value.
    std::shared_ptr<const RecordTemplate>
    ForCells(const std::function<std::optional<CellValue>(const QString& field)>& valueOf) const;
    // Appends the page of these cells' records, as Write appends the record whose fields are their
    // values; only for a template made by ForCells.
    bool Write(const std::vector<const PrintRecord*>& cells, QByteArray& data, QString* text) const;

    // The code recalls a format the job stored: a pass gives it as its recall too.
    bool Recalls() const { return recall_; }

    // Whether what a pass warned holds every warning of the template's labels: then the records
    // it writes warn nothing new.
    bool WarnsWithin(const std::vector<PrintWarning>& warnings) const;

private:
    RecordTemplate() = default;
    struct Filled;
    // A label's values and size, each field slot's value from valueOf(slot, value), copies as
    // given; checked: the slots took the values before.
    template <class ValueOf>
    bool Fill(int32_t copies, const ValueOf& valueOf, Filled& filled, bool checked) const;
    bool Fill(const PrintRecord& record, Filled& filled, bool checked) const;
    // The filled label appended: one growth of each buffer, then written straight into them.
    void Append(const Filled& filled, QByteArray& data, QString* text) const;
    void PutFilled(const Filled& filled, char* data, QChar* text) const;

    std::vector<QString> pieces_;
    std::vector<QByteArray> bytes_;  // the pieces in UTF-8
    std::vector<Slot> fills_;
    std::vector<CellValue> cells_;  // of each slot, for a template of a page's cells
    // Of each slot, an earlier slot that takes the same value (-1 for none): it is read once.
    std::vector<int32_t> repeats_;
    void FindRepeats();
    qsizetype fixedLength_ = 0;  // of the pieces' bytes
    qsizetype fixedCharacters_ = 0;  // of the pieces' text
    bool recall_ = false;
    bool latin1_ = false;
    std::vector<PrintWarning> warnings_;
};

}  // namespace TarelBarcode::Core
