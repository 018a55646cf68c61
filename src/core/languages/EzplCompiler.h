#pragma once

#include "core/languages/LineLanguageFrame.h"

namespace TarelBarcode::Core {

// EZPL: "^" set-up lines and one-letter field commands; fields print unrotated, graphics as
// filled rectangles.
class EzplCompiler final : public LineLanguageFrame {
public:
    QString Id() const override { return QStringLiteral("ezpl"); }
    QString DisplayName() const override { return QStringLiteral("EZPL (Godex)"); }
    QString FileExtension() const override { return QStringLiteral(".ezpl"); }
    // Its printers are sent jobs only: no status, no identity query, no calibration command.
    LanguageTalk Talk() const override { return {}; }

    // Whole millimetres, halves to even, at least 1.
    static QString Mm(int64_t micrometres);
    // Control characters would end the command line early.
    static QString Clean(const QString& text);

protected:
    std::optional<SymbologyColumn> CommandColumn() const override { return SymbologyColumn::Ezpl; }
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
    static void Filled(Context& context, int64_t x, int64_t y, int64_t width, int64_t height);
};

}  // namespace TarelBarcode::Core
