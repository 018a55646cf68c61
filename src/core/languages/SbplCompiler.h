#pragma once

#include "core/languages/LineLanguageFrame.h"

namespace TarelBarcode::Core {

// SBPL: every command is ESC and a code; fields print unrotated, text in bitmap or outline fonts.
class SbplCompiler final : public LineLanguageFrame {
public:
    QString Id() const override { return QStringLiteral("sbpl"); }
    QString DisplayName() const override { return QStringLiteral("SBPL (SATO)"); }
    QString FileExtension() const override { return QStringLiteral(".sbpl"); }
    // Its printers are sent jobs only: no status, no identity query, no calibration command.
    LanguageTalk Talk() const override { return {}; }

    // Control characters and DEL would end or start a command.
    static QString Clean(const QString& text);
    // The Code 128 data with its start code, or none when SBPL can't carry the value that way.
    static std::optional<QString> Code128(const BarcodeObject& barcode, const QString& value);

protected:
    std::optional<SymbologyColumn> CommandColumn() const override { return SymbologyColumn::Sbpl; }
    QStringConverter::Encoding TextEncoding() const override { return QStringConverter::Latin1; }
    int64_t MaxQuantity() const override { return 999'999; }

    void WriteJobHeader(Context& context) const override;
    void BeginLabel(Context& context, int32_t count) const override;
    void EndLabel(Context& context, int32_t count) const override;
    bool WriteText(Context& context, const TextField& field) const override;
    bool WriteBarcode(Context& context, const BarcodeField& field) const override;
    // A counted QR Code carries everything but ESC; other fields nothing Clean would drop.
    bool CarriesData(const BarcodeField& field) const override;
    bool DrawsWhiteBars() const override { return false; }
    bool WriteBox(Context& context, int32_t x, int32_t y, int32_t width, int32_t height, int32_t thickness, bool white,
                  int32_t radius) const override;
    bool WriteInverse(Context& context, int32_t x, int32_t y, int32_t width, int32_t height) const override;
    void WriteBitmap(Context& context, int32_t x, int32_t y, const MonoBitmap& bitmap) const override;
    // The graphic command counts rows and blocks in three digits.
    bool CanWriteBitmap(const MonoBitmap& bitmap) const override;

private:
    static void Command(Context& context, const QString& text);
    static void Position(Context& context, int64_t x, int64_t y);
    static double FontScale(const Context& context);
    static bool WriteQr(Context& context, const BarcodeField& field);
    static void WriteHumanReadable(Context& context, const BarcodeField& field, int64_t y);
};

}  // namespace TarelBarcode::Core
