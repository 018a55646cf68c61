#include "core/languages/RecordTemplate.h"

#include "core/languages/CompileContext.h"
#include "core/values/FormulaError.h"
#include "core/values/VariableEvaluator.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <optional>

namespace TarelBarcode::Core {

namespace {

bool Given(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// A slot's value: the record's own text where the variable leaves it as it is.
struct Value {
    const QString* Text = nullptr;
    QString Made;
};

// The field's value as VariableEvaluator gives it for a pass with the record's fields; false
// where the compile warns instead: the record lacks the field, or its format refuses the text.
// The record's field of that name. A record's few keys are the table's column names, which a
// field names as they are spelled nearly always: an exact match is found without folding case
// (a tree search of case-folding compares was a fifth of a label's cost), its characters compared
// as bytes in place, cheaper than the library's call for a name of a few letters.
TextMap::const_iterator Find(const TextMap& fields, const QString& name)
{
    const auto same = [&name](const QString& key) {
        return key.size() == name.size()
            && (key.constData() == name.constData()
                || std::memcmp(key.constData(), name.constData(), static_cast<size_t>(name.size()) * sizeof(QChar))
                    == 0);
    };
    if (fields.size() <= 16)
        for (auto it = fields.begin(); it != fields.end(); ++it)
            if (same(it->first)) return it;
    return fields.find(name);
}

bool FieldValue(const DatabaseFieldVariable& field, const TextMap& fields, Value& value)
{
    const auto it = Find(fields, field.FieldName);
    if (it == fields.end()) return false;
    const OutputRules& output = field.Output;
    value.Text = &it->second;
    if (Given(output.Format)) {
        try {
            value.Made = VariableEvaluator::FormatField(field, it->second);
        } catch (const ValueException&) {
            return false;
        }
        value.Text = &value.Made;
    }
    if (Given(output.Prefix) || Given(output.Suffix)) {
        value.Made = VariableEvaluator::ApplyOutput(output, *value.Text);
        value.Text = &value.Made;
    }
    return true;
}

// The length in Latin-1, or -1 when the text holds a character beyond it.
qsizetype Latin1Length(const QString& text)
{
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    char16_t all = 0;
    for (qsizetype i = 0; i < size; ++i) all |= units[i];
    if (all < 0x100) return size;
    for (qsizetype i = 0; i < size; ++i)
        if (units[i] > 0xFF) return -1;
    return size;
}

char* PutLatin1(char* p, const QString& text)
{
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) p[i] = static_cast<char>(units[i]);
    return p + size;
}

// The text in UTF-8 of that length, which is its size when it is all ASCII.
char* PutUtf8(char* p, const QString& text, qsizetype length)
{
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    if (length == size) {
        for (qsizetype i = 0; i < size; ++i) p[i] = static_cast<char>(units[i]);
        return p + size;
    }
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = units[i];
        if (u < 0x80) {
            *p++ = static_cast<char>(u);
        } else if (u < 0x800) {
            *p++ = static_cast<char>(0xC0 | (u >> 6));
            *p++ = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            *p++ = static_cast<char>(0xE0 | (u >> 12));
            *p++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return p;
}

char* Put(char* p, const QByteArray& bytes)
{
    std::memcpy(p, bytes.constData(), static_cast<size_t>(bytes.size()));
    return p + bytes.size();
}

QChar* Put(QChar* p, const QString& text)
{
    std::memcpy(static_cast<void*>(p), text.constData(), static_cast<size_t>(text.size()) * sizeof(QChar));
    return p + text.size();
}

// The copies' digits as QString::number writes them, zero-padded to least digits, at the end of
// the buffer; their length.
qsizetype CopiesDigits(int32_t copies, int32_t least, char (&digits)[12])
{
    char* end = digits + sizeof digits;
    char* p = end;
    auto magnitude = static_cast<uint32_t>(std::max(copies, 1));
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (end - p < std::min<qsizetype>(least, sizeof digits)) *--p = '0';
    return end - p;
}

}  // namespace

std::shared_ptr<const RecordTemplate> RecordTemplate::Make(std::vector<QString> pieces, std::vector<Slot> fills,
                                                           std::vector<PrintWarning> warnings,
                                                           const PrintRecord& sample, const QString& code, bool recall)
{
    if (pieces.size() != fills.size() + 1) return nullptr;
    if (std::any_of(fills.begin(), fills.end(), [](const Slot& s) { return s.Field && !s.Takes; })) return nullptr;
    std::shared_ptr<RecordTemplate> made(new RecordTemplate);
    made->bytes_.reserve(pieces.size());
    for (const QString& piece : pieces) made->bytes_.push_back(piece.toUtf8());
    made->pieces_ = std::move(pieces);
    made->fills_ = std::move(fills);
    for (const QByteArray& bytes : made->bytes_) made->fixedLength_ += bytes.size();
    for (const QString& piece : made->pieces_) made->fixedCharacters_ += piece.size();
    made->warnings_ = std::move(warnings);
    made->recall_ = recall;
    made->FindRepeats();
    QByteArray data;
    QString text;
    if (!made->Write(sample, data, &text) || text != code || data != code.toUtf8()) return nullptr;
    return made;
}

std::shared_ptr<const RecordTemplate> RecordTemplate::Make(std::vector<QByteArray> bytes, std::vector<QString> pieces,
                                                           std::vector<Slot> fills, std::vector<PrintWarning> warnings,
                                                           const PrintRecord& sample, const QByteArray& data,
                                                           const QString& code, bool latin1)
{
    if (pieces.size() != fills.size() + 1 || bytes.size() != pieces.size()) return nullptr;
    if (std::any_of(fills.begin(), fills.end(), [](const Slot& s) { return s.Field && !s.Takes; })) return nullptr;
    std::shared_ptr<RecordTemplate> made(new RecordTemplate);
    made->bytes_ = std::move(bytes);
    made->pieces_ = std::move(pieces);
    made->fills_ = std::move(fills);
    for (const QByteArray& piece : made->bytes_) made->fixedLength_ += piece.size();
    for (const QString& piece : made->pieces_) made->fixedCharacters_ += piece.size();
    made->warnings_ = std::move(warnings);
    made->latin1_ = latin1;
    made->FindRepeats();
    QByteArray written;
    QString text;
    if (!made->Write(sample, written, &text) || text != code || written != data) return nullptr;
    return made;
}

// A record's values as the slots take them, and the size of its label.
struct RecordTemplate::Filled {
    explicit Filled(qsizetype count) : Values(count), Lengths(count) {}
    QVarLengthArray<Value, 8> Values;
    QVarLengthArray<qsizetype, 8> Lengths;  // of each value in the bytes
    char Digits[12];
    Size Written;
};

template <class ValueOf>
bool RecordTemplate::Fill(int32_t copies, const ValueOf& valueOf, Filled& filled, bool checked) const
{
    filled.Written = {fixedLength_, fixedCharacters_};
    for (size_t i = 0; i < fills_.size(); ++i) {
        const Slot& slot = fills_[i];
        const auto at = static_cast<qsizetype>(i);
        qsizetype& length = filled.Lengths[at];
        if (!slot.Field) {
            if (copies > slot.MostCopies) return false;
            length = CopiesDigits(copies, slot.Digits, filled.Digits);
            filled.Written.Characters += length;
        } else {
            Value& value = filled.Values[at];
            const int32_t repeat = repeats_[i];
            if (repeat >= 0)
                value.Text = filled.Values[repeat].Text;
            else if (!valueOf(i, value))
                return false;
            if (!checked && !slot.Takes(*value.Text)) return false;
            length = latin1_ ? Latin1Length(*value.Text) : CompileTools::Utf8Length(*value.Text);
            if (length < 0) return false;  // left to the compile's own conversion
            filled.Written.Characters += value.Text->size();
        }
        filled.Written.Bytes += length;
    }
    return true;
}

inline bool RecordTemplate::Fill(const PrintRecord& record, Filled& filled, bool checked) const
{
    return Fill(
        record.Copies, [&](size_t i, Value& value) { return FieldValue(*fills_[i].Field, record.Fields, value); },
        filled, checked);
}

void RecordTemplate::Append(const Filled& filled, QByteArray& data, QString* text) const
{
    const qsizetype from = data.size();
    data.resize(from + filled.Written.Bytes);
    QChar* t = nullptr;
    if (text) {
        const qsizetype at = text->size();
        text->resize(at + filled.Written.Characters);
        t = text->data() + at;
    }
    PutFilled(filled, data.data() + from, t);
}

inline void RecordTemplate::PutFilled(const Filled& filled, char* p, QChar* t) const
{
    const char* digits = filled.Digits + sizeof filled.Digits;
    for (size_t i = 0; i < fills_.size(); ++i) {
        const auto at = static_cast<qsizetype>(i);
        const qsizetype length = filled.Lengths[at];
        p = Put(p, bytes_[i]);
        if (fills_[i].Field) {
            const QString& value = *filled.Values[at].Text;
            p = latin1_ ? PutLatin1(p, value) : PutUtf8(p, value, length);
        } else {
            std::memcpy(p, digits - length, static_cast<size_t>(length));
            p += length;
        }
    }
    Put(p, bytes_.back());
    if (!t) return;
    for (size_t i = 0; i < fills_.size(); ++i) {
        const auto at = static_cast<qsizetype>(i);
        t = Put(t, pieces_[i]);
        if (fills_[i].Field) {
            t = Put(t, *filled.Values[at].Text);
        } else {
            const qsizetype length = filled.Lengths[at];
            for (qsizetype d = 0; d < length; ++d) t[d] = QLatin1Char(digits[d - length]);
            t += length;
        }
    }
    Put(t, pieces_.back());
}

bool RecordTemplate::Write(const PrintRecord& record, QByteArray& data, QString* text) const
{
    Filled filled(static_cast<qsizetype>(fills_.size()));
    if (!Fill(record, filled, false)) return false;
    Append(filled, data, text);
    return true;
}

std::optional<RecordTemplate::Size> RecordTemplate::Measure(const PrintRecord& record) const
{
    Filled filled(static_cast<qsizetype>(fills_.size()));
    if (!Fill(record, filled, false)) return std::nullopt;
    return filled.Written;
}

bool RecordTemplate::WriteAt(const PrintRecord& record, char*& data, QChar*& text) const
{
    Filled filled(static_cast<qsizetype>(fills_.size()));
    if (!Fill(record, filled, true)) return false;
    PutFilled(filled, data, text);
    data += filled.Written.Bytes;
    if (text) text += filled.Written.Characters;
    return true;
}

void RecordTemplate::FindRepeats()
{
    // A slot's value depends on its field alone, or on a page's cell and its field.
    const auto same = [this](size_t i, size_t j) {
        if (!fills_[i].Field || !fills_[j].Field) return false;
        if (cells_.empty()) return fills_[i].Field == fills_[j].Field;
        return cells_[i].Field && cells_[i].Field == cells_[j].Field && cells_[i].Cell == cells_[j].Cell;
    };
    repeats_.assign(fills_.size(), -1);
    for (size_t i = 0; i < fills_.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (same(i, j)) {
                repeats_[i] = static_cast<int32_t>(j);
                break;
            }
}

std::shared_ptr<const RecordTemplate>
RecordTemplate::ForCells(const std::function<std::optional<CellValue>(const QString& field)>& valueOf) const
{
    std::shared_ptr<RecordTemplate> made(new RecordTemplate(*this));
    made->cells_.assign(fills_.size(), CellValue{});
    for (size_t i = 0; i < fills_.size(); ++i) {
        if (!fills_[i].Field) continue;
        std::optional<CellValue> value = valueOf(fills_[i].Field->FieldName);
        if (!value || value->Cell < 0) return nullptr;
        made->cells_[i] = std::move(*value);
    }
    made->FindRepeats();
    return made;
}

bool RecordTemplate::Write(const std::vector<const PrintRecord*>& cells, QByteArray& data, QString* text) const
{
    if (cells_.size() != fills_.size()) return false;
    // The page's own copies, as a page's record has them.
    Filled filled(static_cast<qsizetype>(fills_.size()));
    const bool filledIn = Fill(
        PrintRecord{}.Copies,
        [&](size_t i, Value& value) {
            const CellValue& from = cells_[i];
            if (!from.Field) {
                value.Text = &from.Steady;
                return true;
            }
            const auto cell = static_cast<size_t>(from.Cell);
            return cell < cells.size() && cells[cell] && FieldValue(*from.Field, cells[cell]->Fields, value);
        },
        filled, false);
    if (!filledIn) return false;
    Append(filled, data, text);
    return true;
}

bool RecordTemplate::WarnsWithin(const std::vector<PrintWarning>& warnings) const
{
    return std::all_of(warnings_.begin(), warnings_.end(), [&](const PrintWarning& w) {
        return std::find(warnings.begin(), warnings.end(), w) != warnings.end();
    });
}

}  // namespace TarelBarcode::Core
