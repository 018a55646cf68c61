#pragma once

#include "core/languages/LineLanguageFrame.h"

namespace TarelBarcode::Core {

// TSPL / TSPL2: one command per line, sizes in millimetres, a scalable font at any quarter turn.
class TsplCompiler final : public LineLanguageFrame {
public:
    QString Id() const override { return QStringLiteral("tspl"); }
    QString DisplayName() const override { return QStringLiteral("TSPL / TSPL2"); }
    QString FileExtension() const override { return QStringLiteral(".tspl"); }
    // Sent jobs and a gap calibration; its printers answer no status nor who they are.
    LanguageTalk Talk() const override { return {.Calibration = QByteArrayLiteral("GAPDETECT\r\n")}; }

    // Micrometres as millimetres with at most two decimals ("101.6", "12.35").
    static QString Mm(int64_t micrometres);
    // Control characters go; a double quote becomes \["].
    static QString Escape(const QString& text);

protected:
    std::optional<SymbologyColumn> CommandColumn() const override { return SymbologyColumn::Tspl; }
    QStringConverter::Encoding TextEncoding() const override { return QStringConverter::Utf8; }
    int64_t MaxQuantity() const override { return 999'999'999; }

    void WriteJobHeader(Context& context) const override;
    void BeginLabel(Context& context, int32_t count) const override;
    void EndLabel(Context& context, int32_t count) const override;
    bool WriteText(Context& context, const TextField& field) const override;
    bool WriteBarcode(Context& context, const BarcodeField& field) const override;
    bool WriteBox(Context& context, int32_t x, int32_t y, int32_t width, int32_t height, int32_t thickness, bool white,
                  int32_t radius) const override;
    bool WriteEllipse(Context& context, int32_t x, int32_t y, int32_t width, int32_t height,
                      int32_t thickness) const override;
    bool WriteInverse(Context& context, int32_t x, int32_t y, int32_t width, int32_t height) const override;
    void WriteBitmap(Context& context, int32_t x, int32_t y, const MonoBitmap& bitmap) const override;

private:
    static bool WriteQr(Context& context, const BarcodeField& field);
    static bool WriteDataMatrix(Context& context, const BarcodeField& field);
};

}  // namespace TarelBarcode::Core
