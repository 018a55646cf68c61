#pragma once

#include "core/languages/LineLanguageFrame.h"

namespace TarelBarcode::Core {

// DPL: STX opens a format, every field is one record of fixed-width columns ending in CR, in
// tenths of a millimetre with rows counted from the bottom edge.
class DplCompiler final : public LineLanguageFrame {
public:
    QString Id() const override { return QStringLiteral("dpl"); }
    QString DisplayName() const override { return QStringLiteral("DPL (Datamax/Honeywell)"); }
    QString FileExtension() const override { return QStringLiteral(".dpl"); }
    // Its printers are sent jobs only: no status, no identity query, no calibration command.
    LanguageTalk Talk() const override { return {}; }

    // The value within 0 to 10^digits - 1, zero-padded to exactly that many digits.
    static QString D(int64_t value, int digits);
    // One character: 1 to 9, then A (10) to N (23), O from 24.
    static QChar Multiplier(int64_t n);
    // Control characters would end the record early.
    static QString Clean(const QString& text);

protected:
    std::optional<SymbologyColumn> CommandColumn() const override { return SymbologyColumn::Dpl; }
    QStringConverter::Encoding TextEncoding() const override { return QStringConverter::Latin1; }
    int64_t MaxQuantity() const override { return 9999; }
    std::unique_ptr<CompileState> NewState(int32_t dpi) const override;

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
    static int64_t Tenths(const Context& context, int64_t dots);
    static QString Row(const Context& context, int64_t y);
    static void Record(Context& context, const QString& text);
    // A filled black box as a line record: its four edges each go to the nearest tenth, so that
    // boxes that touch in dots touch in tenths and no edge is off by more than a tenth's rounding.
    static void Filled(Context& context, int64_t x, int64_t y, int64_t width, int64_t height);
    // The bitmap stored in the printer as an image of its own dots and placed by an image field.
    static void WriteImage(Context& context, int32_t x, int32_t y, const MonoBitmap& bitmap);
};

}  // namespace TarelBarcode::Core
