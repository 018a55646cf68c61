#pragma once

#include "core/model/LabelObjects.h"
#include "ui/viewmodels/properties/PropertiesPart.h"
#include "ui/viewmodels/properties/PropertiesTables.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

// The text group of the properties panel: value, font list with printer and PC fonts, size,
// styles, spacing and effects.
class TextPropertiesViewModel : public PropertiesPart {
    Q_OBJECT
public:
    using PropertiesPart::PropertiesPart;

    const QStringList& AlignmentOptions() const { return alignmentOptions_; }
    const std::vector<int32_t>& FontSizes() const { return PropertiesTables::FontSizes(); }

    const QString& TextValue() const { return textValue_; }
    void SetTextValue(const QString& value);
    const OptionalDecimal& FontSize() const { return fontSize_; }
    void SetFontSize(const OptionalDecimal& value);
    int AlignmentIndex() const { return alignmentIndex_; }
    void SetAlignmentIndex(int value);
    bool AlignLeft() const { return alignmentIndex_ == 0; }
    bool AlignCenter() const { return alignmentIndex_ == 1; }
    bool AlignRight() const { return alignmentIndex_ == 2; }
    void SetAlignLeft(bool value);
    void SetAlignCenter(bool value);
    void SetAlignRight(bool value);
    bool Inverse() const { return inverse_; }
    void SetInverse(bool value);
    const QStringList& FontChoices() const { return fontChoices_; }
    const std::optional<QString>& FontChoice() const { return fontChoice_; }
    void SetFontChoice(const std::optional<QString>& value);
    bool PrinterFontsOnly() const { return printerFontsOnly_; }
    void SetPrinterFontsOnly(bool value);
    const QString& FontSearch() const { return fontSearch_; }
    void SetFontSearch(const QString& value);
    const QStringList& FilteredFonts() const { return filteredFonts_; }
    const std::optional<QString>& SelectedFont() const { return selectedFont_; }
    void SetSelectedFont(const std::optional<QString>& value);
    const std::optional<int32_t>& SelectedFontSize() const { return selectedFontSize_; }
    void SetSelectedFontSize(const std::optional<int32_t>& value);
    bool Bold() const { return bold_; }
    void SetBold(bool value);
    bool Italic() const { return italic_; }
    void SetItalic(bool value);
    bool Underline() const { return underline_; }
    void SetUnderline(bool value);
    bool Strikeout() const { return strikeout_; }
    void SetStrikeout(bool value);
    const OptionalDecimal& WidthScale() const { return widthScale_; }
    void SetWidthScale(const OptionalDecimal& value);
    const OptionalDecimal& LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(const OptionalDecimal& value);
    const OptionalDecimal& CharacterSpacing() const { return characterSpacing_; }
    void SetCharacterSpacing(const OptionalDecimal& value);
    bool RightToLeft() const { return rightToLeft_; }
    void SetRightToLeft(bool value);
    bool IsSystemFontText() const;
    bool IsPrinterFontText() const;
    // The printer's own font as the font list names it in the current language.
    static QString PrinterEntry();

    void RefreshTexts();
    // The fields of every tab but the first, then the first tab's.
    void LoadTabs(Core::TextObject& text);
    void Load(Core::TextObject& text);
    void NotifyFontKind();
    void RebuildFontChoices(const std::optional<QString>& keep);
    void FilterFonts();
    void SyncSelectedFont();
    // Runs the action on a text with a PC font; false, changing nothing, for anything else.
    static bool SetStyle(Core::LabelObject& object, const std::function<void(Core::TextObject&)>& action);

signals:
    void AlignCenterChanged();
    void AlignLeftChanged();
    void AlignRightChanged();
    void BoldChanged();
    void CharacterSpacingChanged();
    void FilteredFontsChanged();
    void FontChoiceChanged();
    void FontChoicesChanged();
    void FontSearchChanged();
    void FontSizeChanged();
    void InverseChanged();
    void IsPrinterFontTextChanged();
    void IsSystemFontTextChanged();
    void ItalicChanged();
    void LineSpacingChanged();
    void PrinterFontsOnlyChanged();
    void RightToLeftChanged();
    void SelectedFontChanged();
    void SelectedFontSizeChanged();
    void StrikeoutChanged();
    void TextValueChanged();
    void UnderlineChanged();
    void WidthScaleChanged();

private:
    void ApplyText(const char* property, const std::function<bool(Core::TextObject&)>& rule);
    void OnFontChoiceChanged();

    QStringList alignmentOptions_;
    QString textValue_;
    OptionalDecimal fontSize_, widthScale_, lineSpacing_, characterSpacing_;
    int alignmentIndex_ = 0;
    bool inverse_ = false, printerFontsOnly_ = true, bold_ = false, italic_ = false, underline_ = false,
         strikeout_ = false, rightToLeft_ = false;
    QStringList fontChoices_, filteredFonts_;
    std::optional<QString> fontChoice_, selectedFont_;
    QString fontSearch_;
    std::optional<int32_t> selectedFontSize_;
};

}  // namespace TarelBarcode::UI::ViewModels
