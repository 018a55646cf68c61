#pragma once

#include "core/languages/LineLanguageFrame.h"

#include <optional>

namespace TarelBarcode::Core {

// ESC/POS ticket printers: every object is drawn into one page bitmap per label, sent as raster
// bands, then a feed and a cut.
class EscPosCompiler final : public LineLanguageFrame {
public:
    QString Id() const override { return QStringLiteral("escpos"); }
    QString DisplayName() const override { return QStringLiteral("ESC/POS (ticket)"); }
    QString FileExtension() const override { return QStringLiteral(".bin"); }
    // Its printers are sent jobs only: no status, no identity query, no calibration command.
    LanguageTalk Talk() const override { return {}; }

    // Sets the rectangle black or white, clipped to the bitmap.
    static void Fill(MonoBitmap& bitmap, int64_t x, int64_t y, int64_t width, int64_t height, bool value);

protected:
    QStringConverter::Encoding TextEncoding() const override { return QStringConverter::Latin1; }
    std::unique_ptr<CompileState> NewState(int32_t dpi) const override;

    void WriteJobHeader(Context& context) const override;
    void BeginLabel(Context& context, int32_t count) const override;
    void EndLabel(Context& context, int32_t count) const override;
    bool WriteText(Context& context, const TextField& field) const override;
    bool WriteBarcode(Context& context, const BarcodeField& field) const override;
    bool WriteBox(Context& context, int32_t x, int32_t y, int32_t width, int32_t height, int32_t thickness, bool white,
                  int32_t radius) const override;
    bool WriteInverse(Context& context, int32_t x, int32_t y, int32_t width, int32_t height) const override;
    void WriteBitmap(Context& context, int32_t x, int32_t y, const MonoBitmap& bitmap) const override;

private:
    // 16 bits, low byte first; the display text gets the number.
    static void Number(PrinterOutput& output, int64_t n);
    // The page of the label being written, made by BeginLabel and dropped once EndLabel has sent it;
    // null outside a label and for a label too large for a bitmap.
    static MonoBitmap* PageOf(const Context& context);
};

}  // namespace TarelBarcode::Core
