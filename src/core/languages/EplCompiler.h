#pragma once

#include "core/languages/LineLanguageFrame.h"

namespace TarelBarcode::Core {

// EPL2: letter commands with comma-separated parameters; five resident fonts with multipliers.
// The only language of the family that draws diagonal lines itself.
class EplCompiler final : public LineLanguageFrame {
public:
    QString Id() const override { return QStringLiteral("epl"); }
    QString DisplayName() const override { return QStringLiteral("EPL2"); }
    QString FileExtension() const override { return QStringLiteral(".epl"); }
    // Sent jobs and an auto-sense calibration; its printers answer no status nor who they are.
    LanguageTalk Talk() const override { return {.Calibration = QByteArrayLiteral("\r\nxa\r\n")}; }

    // Control characters go, a backslash is doubled and a double quote gets a backslash.
    static QString Escape(const QString& text);

    struct FontChoice {
        int32_t Font = 1;
        int32_t Multiplier = 1;
        int32_t Height = 12;  // character height times the multiplier, in dots
        bool operator==(const FontChoice&) const = default;
    };
    // The resident font and multiplier closest to the height; the earlier pair wins a tie, unless
    // its width multiplier for the width scale would pass the printer's 6: then the tied pair whose
    // characters come nearest two thirds of their height wide.
    static FontChoice ChooseFont(int32_t heightDots, double widthScale = 100);
    // The width multiplier a text of that width scale takes at a height multiplier.
    static int32_t WidthMultiplier(int32_t multiplier, double widthScale);

protected:
    std::optional<SymbologyColumn> CommandColumn() const override { return SymbologyColumn::Epl; }
    QStringConverter::Encoding TextEncoding() const override { return QStringConverter::Latin1; }
    int64_t MaxQuantity() const override { return 65'535; }

    void WriteJobHeader(Context& context) const override;
    void BeginLabel(Context& context, int32_t count) const override;
    void EndLabel(Context& context, int32_t count) const override;
    bool WriteText(Context& context, const TextField& field) const override;
    bool WriteBarcode(Context& context, const BarcodeField& field) const override;
    bool WriteBox(Context& context, int32_t x, int32_t y, int32_t width, int32_t height, int32_t thickness, bool white,
                  int32_t radius) const override;
    bool WriteDiagonal(Context& context, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       int32_t thickness) const override;
    bool WriteInverse(Context& context, int32_t x, int32_t y, int32_t width, int32_t height) const override;
    void WriteBitmap(Context& context, int32_t x, int32_t y, const MonoBitmap& bitmap) const override;
};

}  // namespace TarelBarcode::Core
