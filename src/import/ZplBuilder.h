#pragma once

#include "core/model/LabelDocument.h"
#include "import/ImportBounds.h"
#include "import/ImportNote.h"
#include "import/ZplGraphicDecoder.h"
#include "import/ZplImporter.h"

#include <QChar>
#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace TarelBarcode::Core {

// The commands of one field, between two ^FS. Dot values stay 64-bit until an object is made.
struct ZplImporter::Field {
    std::optional<QString> Font;
    std::optional<QString> Data;  // as written, escapes still in it
    std::optional<QString> Prompt;
    std::optional<QString> Serial;
    std::optional<QString> Command;  // GB, GC, GD, GE, GF, XG, IM or a barcode code
    QString CommandArgs;
    int64_t X = 0;
    int64_t Y = 0;
    int32_t BlockWidth = 0;
    int32_t BlockLines = 1;
    int32_t BlockSpacing = 0;
    int32_t BlockHeight = 0;  // ^TB: the lines are as many as fit in it
    bool BlockCuts = false;  // ^TB: what it can't hold is left out
    TextAlignment BlockAlignment = TextAlignment::Left;
    bool HasOrigin = false;
    bool Typeset = false;
    bool RightJustified = false;  // ^FO or ^FT justification 1: the field ends at its origin
    bool AtHome = false;  // ^FT without coordinates and no text before it to follow
    bool Reverse = false;
    bool Rfid = false;  // ^RF or ^HV: tag data and passwords, never printed
    bool RfidMotion = false;  // ^RM: its data never prints, a placed field next to it does
    std::optional<QChar> Orientation;
    std::optional<int32_t> Height;
    std::optional<int32_t> Width;
    bool SizeBeyondCells = false;  // a bitmap font asked past the multiples of its cell it prints
    std::optional<QChar> HexIndicator;
    std::optional<int32_t> Number;
};

// The state of one ZPL import, read command by command.
class ZplImporter::Builder {
public:
    explicit Builder(int32_t dpi);

    void Run(const QString& text);
    LabelDocument Finish(const QString& name);
    // The error of the finished document, none when the code is valid.
    std::optional<ImportNote> Validate(const LabelDocument& document) const;

    // Argument readers shared by every command.
    static QString Arg(const QString& args, int index);
    static int32_t Int(const QString& args, int index, int32_t fallback);
    static double Dbl(const QString& args, int index, double fallback);
    static QChar Orientation(const QString& text, QChar fallback);

    // Field data with hexadecimal escapes and the code page of ^CI.
    QString Decode(const QString& data, std::optional<QChar> hexIndicator) const;
    static QString Clean(const QString& text);
    // A text's characters as a national set of ^CI prints them.
    static QString National(QString text, int32_t set);
    static QString GraphicName(const QString& name);
    static int32_t Gs1AiLength(QStringView characters);
    static std::optional<QString> Gs1Parenthesized(const QString& text, const QString& separator);
    // Code 128 field data read through its invocation codes as the printer reads them.
    struct Code128Reading {
        QString Text;  // an FNC1 inside the data as Code128Fnc1
        std::optional<Code128Subset> Start;
        bool Fnc1First = false;  // FNC1 before any data: GS1-128
        bool Mixed = false;  // subset changes or shifts inside the data
    };
    static constexpr QChar Code128Fnc1{0x1D};  // GS, what a reader passes on for an inner FNC1
    static Code128Reading ReadCode128(const QString& data);
    static std::optional<std::pair<Symbology, QString>> UccCase(const QString& data);
    // forcedBytes, when given, is set where manual input forces byte mode on data a shorter mode takes.
    static std::pair<QString, QrErrorCorrection> QrData(const QString& data, bool utf8 = false,
                                                        bool* forcedBytes = nullptr);
    // A bitmap font's cell, none for the scalable font and unknown names; the size it prints at
    // for a height and width asked (0 or less: not given).
    struct FontMatrix {
        int32_t Height = 0;
        int32_t Width = 0;
    };
    static std::optional<FontMatrix> BitmapMatrix(const QString& font);
    static std::pair<int32_t, int32_t> BitmapSize(FontMatrix matrix, int32_t height, int32_t width);
    // Whether a side asked for lies past 1 to 10 times the matrix, where the printer stops.
    static bool BeyondCells(FontMatrix matrix, int32_t height, int32_t width);
    // The font a text keeps: a bitmap font the label draws, else the scalable one, the replaced noted.
    QString KeptFont(const QString& font);

    // A barcode command's parameters as read; each family's reader fills it.
    struct BarcodeRead;

    void Place(LabelObject& object, int64_t x, int64_t y, QChar orientation) const;
    QString Name(const QString& prefix) const;
    QString UniqueVariable(const QString& base);
    std::pair<int32_t, int32_t> Extent() const;

    LabelDocument Document;
    std::vector<ImportNote> Notes;
    ImportBounds::NameList IgnoredCommands;
    ImportBounds::NameList BitmapFonts;
    ImportBounds::NameList UnreadableValues;  // the command and the parameter, upper-cased
    QHash<QString, GraphicBytes> StoredGraphics;  // keys upper-cased: names ignore case
    QHash<QString, QString> StoredGraphicResources;  // the same keys to the picture of their recalls
    std::map<int32_t, QString> FieldVariables;  // field number to variable name
    std::map<int32_t, QString> RecalledData;
    Field Current;
    double BarRatio = 3.0;
    int32_t Dpi = 203;
    int32_t HomeX = 0;
    int32_t HomeY = 0;
    int32_t LabelShift = 0;  // of ^LS
    QString DefaultFont = QStringLiteral("A");  // of ^CF, for fields without ^A; the printer starts with A
    int32_t FontHeight = 9;
    int32_t FontWidth = 5;
    int32_t ModuleWidth = 2;
    int32_t BarHeight = 10;
    int32_t Formats = 0;
    int32_t Recalls = 0;  // recall formats (^XF) ended so far
    std::optional<std::pair<int64_t, int64_t>> LastTextEnd;  // where the last text field's baseline ends, dots
    QChar Caret = u'^';
    QChar Tilde = u'~';
    QChar DefaultOrientation = u'N';
    double DotsPerUnit = 1.0;  // of ^MU: lengths after it are in millimetres or inches
    bool MirrorNoted = false;
    bool Utf8 = false;
    bool Windows1252 = false;  // ^CI27
    int32_t NationalSet = 0;  // ^CI0 to ^CI12: the national characters of twelve ASCII code points
    bool DefaultFontSet = false;  // a ^CF gave the size of fields without one
    bool DefaultSizeBeyondCells = false;  // and asked its bitmap font past its cells
    bool ReverseAll = false;  // ^LRY: every field prints reversed
    bool InFormat = false;
    bool SawFormat = false;
    bool FormatAddedObjects = false;
    bool FormatHasFields = false;
    bool FirstFormatDone = false;
    bool Recall = false;
    bool TooManyObjects = false;  // reading stopped past ImportBounds::MaxObjects
    size_t NotesLeftOut = 0;  // raised past ImportBounds::MaxNotes
    bool Closing = false;  // the closing notes are never left out
    CancellationToken Token;  // checked once a command
    std::optional<int32_t> PrintWidth;
    std::optional<int32_t> LabelLength;

private:
    bool TryBinaryGraphic(const QString& text, qsizetype start, qsizetype& end) const;
    void Execute(bool tilde, const QString& code, const QString& rawArgs);
    // The command's lengths in dots, read in the unit of ^MU.
    QString InDots(const QString& code, const QString& args) const;
    void ExecuteTilde(const QString& code, const QString& args);
    void SetFont(const QString& args);
    void SetFieldNumber(const QString& args);
    void Note(ImportCode code, std::optional<QString> argument = std::nullopt);
    // Parameters that are there but hold no number: they keep their defaults, and the import says so.
    void CheckNumbers(const QString& code, const QString& args, std::initializer_list<int> indexes);

    void EndField();
    ValueSource Source(const Field& field, const QString& data);
    int32_t Um(int64_t dots) const;  // dots to micrometres at the import's resolution

    void AddText(const Field& field);
    // Shows a reversed field white where it crosses black shapes; false when none lies under it.
    bool ReverseOver(const LabelObject& field);
    void AddBox(const Field& field);
    void AddEllipse(const Field& field, int32_t w, int32_t h, int32_t t, const QString& colour);
    void AddDiagonal(const Field& field);
    void AddGraphic(const Field& field);
    void StoreGraphic(const QString& text);
    void AddStoredGraphic(const Field& field);
    void AddImage(const Field& field, const GraphicBytes& graphic, int64_t mx, int64_t my,
                  const QString& storedName = {});
    void AddBarcode(const Field& field);

    QSet<QString> variableNames_;  // case-folded
    QHash<QString, int32_t> nextSuffix_;  // case-folded base to the next number to try
};

}  // namespace TarelBarcode::Core
