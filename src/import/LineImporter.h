#pragma once

#include "core/model/Cancellation.h"
#include "core/model/LabelDocument.h"
#include "import/ImportBounds.h"
#include "import/ImportNote.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace TarelBarcode::Core {

// A barcode type's symbology, and whether it adds the check digit where the symbology's is optional.
struct CodeKind {
    Symbology Kind = Symbology::Code128;
    std::optional<bool> CheckDigit;
};

inline std::optional<CodeKind> FindCodeKind(const std::map<QString, CodeKind>& types, const QString& type)
{
    const auto it = types.find(type);
    if (it == types.end()) return std::nullopt;
    return it->second;
}

// The base of the importers of line-command languages (TSPL, EPL2): one command a line with
// comma-separated arguments and binary bitmap blocks inside the text. The builders decide what
// each command means; every object goes through the makers here. Dot values passed in are
// 64-bit; one whose micrometres do not fit 32 bits throws ArithmeticOverflowError.
class LineImporter {
public:
    LineImporter(int32_t dpi, QString language);
    virtual ~LineImporter() = default;

    // A cursor over the whole code text, one character a byte.
    class Reader {
    public:
        explicit Reader(const QString& text) : Input(text) {}
        bool AtEnd() const { return Position >= Input.size(); }
        // Up to the next line feed, trailing carriage returns removed.
        QString NextLine();
        // The header from start through the given number of commas, then count(header) raw bytes
        // (fewer when the text ends, none when negative); reading goes on after them.
        std::pair<QString, QByteArray> Binary(qsizetype start, int commas,
                                              const std::function<int64_t(const QString&)>& count);

        const QString Input;  // shared, not copied
        qsizetype Position = 0;
    };

    QString NextName(const QString& prefix) const;
    // Comma-separated tokens; quoted strings keep their commas and lose their quotes; each token trimmed.
    static QStringList Split(const QString& text, const std::function<QString(const QString&)>& transform = {});
    // The token read as a decimal number, rounded half to even and held within 32 bits; else the fallback.
    static int32_t Int(const QStringList& tokens, qsizetype index, int32_t fallback);

    void AddText(int64_t x, int64_t y, int32_t rotation, double points, double widthScale, const QString& text,
                 bool inverse, TextAlignment alignment);
    // A barcode at a dot position with its module width and fixed data; the callers add the rest.
    std::unique_ptr<BarcodeObject> NewBarcode(int64_t x, int64_t y, int32_t rotation, Symbology symbology,
                                              int64_t module, const QString& data) const;
    // checkDigit: whether the symbol adds its optional check digit; none where the type does not say.
    void AddBarcode(int64_t x, int64_t y, int32_t rotation, Symbology symbology, int64_t narrow, double ratio,
                    int64_t height, bool humanReadable, const QString& data, std::optional<bool> checkDigit);
    void AddMatrix(int64_t x, int64_t y, int32_t rotation, Symbology symbology, int64_t module, const QString& data,
                   ClonePtr<BarcodeDetails> details);
    void AddBox(const QString& prefix, int64_t x, int64_t y, int64_t width, int64_t height, int64_t thickness,
                bool filled, int64_t radius);
    void AddLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t thickness);
    // invert: the language's data has 0 for a black dot.
    void AddBitmap(int64_t x, int64_t y, int64_t bytesPerRow, int64_t rows, const QByteArray& data, bool invert);
    void AddInverse(int64_t x, int64_t y, int64_t width, int64_t height);
    ZplImportResult Finish(const QString& name, bool valid, ImportCode error);

    QString Language;
    LabelDocument Document;
    std::vector<ImportNote> Notes;
    ImportBounds::NameList IgnoredCommands;
    int32_t Dpi = 203;
    int32_t Formats = 0;
    bool SizeSet = false;
    size_t NotesLeftOut = 0;  // raised past ImportBounds::MaxNotes
    CancellationToken Token;  // checked once a line

    // Past ImportBounds::MaxObjects: the reading stops there and the import is refused.
    bool Full() const;
    // The reference point: every object after it stands that many dots further right and down.
    int64_t ReferenceX = 0;
    int64_t ReferenceY = 0;

protected:
    int32_t Um(int64_t dots) const;
    // A position on the label in micrometres, moved by the reference point.
    int32_t AtX(int64_t x) const;
    int32_t AtY(int64_t y) const;
    void Note(ImportCode code, std::optional<QString> argument = std::nullopt);
};

}  // namespace TarelBarcode::Core
