#pragma once

#include "core/model/EnumNames.h"
#include "core/model/LabelDocument.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {

// Every note and error an import of printer code can give; the text key is "Imp" + the name.
TAREL_ENUM(ImportCode, ErrNotZpl, ErrMissingEnd, ErrNotTspl, ErrNotEpl, ErrEmpty, ErrCrash, CommandsIgnored,
           OnlyFirstFormat, NothingImported, EraseIgnored, BitmapFontsScaled, BarcodeNotSupported,
           FieldDirectionIgnored, SerialMaskIgnored, RelativeDarkness, DownloadedFont, DownloadedObjectIgnored,
           ReverseTextAlone, GraphicNotDecoded, GraphicNotInFile, ValuesUnreadable, ReverseCornersSquared,
           ReverseNotKept, ErrTooManyObjects, NotesLeftOut, Gs1NotRebuilt, CheckDigitReplaced, MirrorIgnored,
           HumanReadableCentred, Pdf417LevelZero, Pdf417RowHeight, CharacterSetIgnored, TextSizeApproximated,
           QrModesNotKept)

// What an import could not carry over, or why the code is not valid.
struct ImportNote {
    ImportCode Code = ImportCode::ErrNotZpl;
    std::optional<QString> Argument;  // fills "{0}" of the text

    QString TextKey() const { return QStringLiteral("Imp") + EnumName(Code); }
    QString ToString() const;
    bool operator==(const ImportNote&) const = default;
};

// The result of every import. The document is always there, also for code that is not valid.
struct ZplImportResult {
    std::shared_ptr<LabelDocument> Document;
    std::vector<ImportNote> Notes;  // in the order raised; the closing notes last
    int32_t Formats = 0;
    std::optional<ImportNote> Error;  // never with an argument

    bool IsValid() const { return !Error.has_value(); }
    QString ToString() const;
    // The document compares by identity.
    bool operator==(const ZplImportResult&) const = default;
};

}  // namespace TarelBarcode::Core
