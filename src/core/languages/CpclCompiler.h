#pragma once

#include "core/languages/LineLanguageFrame.h"

namespace TarelBarcode::Core {

// CPCL: every label is a form opened by a "!" line and closed by PRINT; text in font 7 with
// magnification, linear barcodes unrotated or turned 270 degrees.
class CpclCompiler final : public LineLanguageFrame {
public:
    QString Id() const override { return QStringLiteral("cpcl"); }
    QString DisplayName() const override { return QStringLiteral("CPCL"); }
    QString FileExtension() const override { return QStringLiteral(".cpcl"); }
    // Its printers are sent jobs only: no status, no identity query, no calibration command.
    LanguageTalk Talk() const override { return {}; }

    // Control characters would end the command line early.
    static QString Clean(const QString& text);

protected:
    std::optional<SymbologyColumn> CommandColumn() const override { return SymbologyColumn::Cpcl; }
    QStringConverter::Encoding TextEncoding() const override { return QStringConverter::Latin1; }

    void WriteJobHeader(Context& context) const override;
    void BeginLabel(Context& context, int32_t count) const override;
    void EndLabel(Context& context, int32_t count) const override;
    bool WriteText(Context& context, const TextField& field) const override;
    bool WriteBarcode(Context& context, const BarcodeField& field) const override;
    bool DrawsWhiteBars() const override { return false; }
    bool WriteBox(Context& context, int32_t x, int32_t y, int32_t width, int32_t height, int32_t thickness, bool white,
                  int32_t radius) const override;
    bool WriteInverse(Context& context, int32_t x, int32_t y, int32_t width, int32_t height) const override;
    void WriteBitmap(Context& context, int32_t x, int32_t y, const MonoBitmap& bitmap) const override;

private:
    static bool WriteQr(Context& context, const BarcodeField& field);
};

}  // namespace TarelBarcode::Core
