#include "ui/viewmodels/properties/TextPropertiesViewModel.h"

#include "ui/viewmodels/properties/PropertiesViewModel.h"

#include "ui/localization/Texts.h"

namespace TarelBarcode::UI::ViewModels {

using Core::Decimal;
using Core::TextObject;
using PropertiesNumbers::PointsToUm;
using PropertiesNumbers::UmToPoints;

QString TextPropertiesViewModel::PrinterEntry()
{
    return Localization::Texts::Current()[QStringLiteral("PrinterFontZero")];
}

bool TextPropertiesViewModel::IsSystemFontText() const
{
    const auto* text = Core::ObjectAs<TextObject>(panel_.SelectedObject());
    return text && !text->Font.IsPrinterFont;
}

bool TextPropertiesViewModel::IsPrinterFontText() const
{
    const auto* text = Core::ObjectAs<TextObject>(panel_.SelectedObject());
    return text && text->Font.IsPrinterFont;
}

void TextPropertiesViewModel::ApplyText(const char* property, const std::function<bool(TextObject&)>& rule)
{
    panel_.Apply(property, [&rule](Core::LabelObject& object) {
        auto* text = Core::ObjectAs<TextObject>(&object);
        return text && rule(*text);
    });
}

bool TextPropertiesViewModel::SetStyle(Core::LabelObject& object, const std::function<void(TextObject&)>& action)
{
    auto* text = Core::ObjectAs<TextObject>(&object);
    if (!text || text->Font.IsPrinterFont) return false;
    action(*text);
    return true;
}

// ---- Loading

void TextPropertiesViewModel::LoadTabs(TextObject& text)
{
    SetTextValue(PropertiesViewModel::ToDisplay(text.Source.FixedValue.value_or(QString())));
    SetStrikeout(text.Strikeout);
    SetWidthScale(Decimal(std::llround(text.PrintedWidthScale())));
    SetLineSpacing(UmToPoints(text.LineSpacing));
    SetCharacterSpacing(UmToPoints(text.CharacterSpacing));
    SetRightToLeft(text.RightToLeft);
    Notify(&TextPropertiesViewModel::IsPrinterFontTextChanged);
    panel_.Data().BuildDataChoices();
    FilterFonts();
}

void TextPropertiesViewModel::Load(TextObject& text)
{
    SetTextValue(PropertiesViewModel::ToDisplay(text.Source.FixedValue.value_or(QString())));
    SetFontSize(PropertiesNumbers::FromDouble(text.Font.SizePoints));
    SetAlignmentIndex(text.Alignment == Core::TextAlignment::Center      ? 1
                          : text.Alignment == Core::TextAlignment::Right ? 2
                                                                         : 0);
    SetInverse(text.Inverse);
    if (!text.Font.IsPrinterFont) SetPrinterFontsOnly(false);
    RebuildFontChoices(text.Font.IsPrinterFont ? std::optional<QString>(PrinterEntry()) : text.Font.Family);
    SetBold(text.Bold);
    SetItalic(text.Italic);
    SetUnderline(text.Underline);
    NotifyFontKind();
}

void TextPropertiesViewModel::NotifyFontKind()
{
    Notify(&TextPropertiesViewModel::IsSystemFontTextChanged);
    Notify(&TextPropertiesViewModel::IsPrinterFontTextChanged);
}

void TextPropertiesViewModel::RefreshTexts()
{
    const Localization::Texts& texts = Localization::Texts::Current();
    alignmentOptions_ = {texts[QStringLiteral("AlignLeftOption")], texts[QStringLiteral("AlignCenterOption")],
                         texts[QStringLiteral("AlignRightOption")]};

    // The printer entry was built in the language of its time; a PC font stays chosen.
    std::optional<QString> keep = fontChoice_;
    const std::optional<QString> first =
        fontChoices_.isEmpty() ? std::nullopt : std::optional<QString>(fontChoices_.front());
    if (keep == first) keep.reset();
    RebuildFontChoices(keep);
}

void TextPropertiesViewModel::RebuildFontChoices(const std::optional<QString>& keep)
{
    PropertiesViewModel::LoadingScope loading(panel_);
    QStringList choices{PrinterEntry()};
    if (!printerFontsOnly_) choices += PropertiesTables::SystemFontNames();
    fontChoices_ = std::move(choices);
    Notify(&TextPropertiesViewModel::FontChoicesChanged);
    FilterFonts();
    SetFontChoice(keep && fontChoices_.contains(*keep) ? keep : std::optional<QString>(fontChoices_.front()));
}

void TextPropertiesViewModel::FilterFonts()
{
    const QString query = fontSearch_.trimmed();
    if (query.isEmpty()) {
        filteredFonts_ = fontChoices_;
    } else {
        QStringList matching;
        for (const QString& name : fontChoices_)
            if (name.contains(query, Qt::CaseInsensitive)) matching.push_back(name);
        filteredFonts_ = std::move(matching);
    }
    Notify(&TextPropertiesViewModel::FilteredFontsChanged);
    SyncSelectedFont();
}

void TextPropertiesViewModel::SyncSelectedFont()
{
    PropertiesViewModel::LoadingScope loading(panel_);
    SetSelectedFont(fontChoice_ && filteredFonts_.contains(*fontChoice_) ? fontChoice_ : std::nullopt);
    std::optional<int32_t> size;
    if (fontSize_ && *fontSize_ == fontSize_->Floor()) {
        const auto whole = fontSize_->ToInt64();
        const auto& sizes = PropertiesTables::FontSizes();
        if (whole && std::find(sizes.begin(), sizes.end(), *whole) != sizes.end()) size = static_cast<int32_t>(*whole);
    }
    SetSelectedFontSize(size);
}

// ---- Edits

void TextPropertiesViewModel::SetTextValue(const QString& value)
{
    if (!SetProperty(textValue_, value)) return;
    ApplyText("TextValue", [value](TextObject& t) {
        t.Source = Core::ValueSource::Fixed(PropertiesViewModel::FromDisplay(value));
        return true;
    });
    Notify(&TextPropertiesViewModel::TextValueChanged);
}

void TextPropertiesViewModel::SetFontSize(const OptionalDecimal& value)
{
    if (!SetProperty(fontSize_, value)) return;
    ApplyText("FontSize", [value](TextObject& t) {
        if (!value || *value <= Decimal(0)) return false;
        t.Font.SizePoints = PropertiesNumbers::ToDouble(*value);
        return true;
    });
    SyncSelectedFont();
    Notify(&TextPropertiesViewModel::FontSizeChanged);
}

void TextPropertiesViewModel::SetAlignmentIndex(int value)
{
    if (!SetProperty(alignmentIndex_, value)) return;
    ApplyText("AlignmentIndex", [value](TextObject& t) {
        if (value < 0) return false;
        t.Alignment = value == 1 ? Core::TextAlignment::Center
            : value == 2         ? Core::TextAlignment::Right
                                 : Core::TextAlignment::Left;
        return true;
    });
    Notify(&TextPropertiesViewModel::AlignLeftChanged);
    Notify(&TextPropertiesViewModel::AlignCenterChanged);
    Notify(&TextPropertiesViewModel::AlignRightChanged);
}

void TextPropertiesViewModel::SetAlignLeft(bool value)
{
    if (value) SetAlignmentIndex(0);
}

void TextPropertiesViewModel::SetAlignCenter(bool value)
{
    if (value) SetAlignmentIndex(1);
}

void TextPropertiesViewModel::SetAlignRight(bool value)
{
    if (value) SetAlignmentIndex(2);
}

void TextPropertiesViewModel::SetInverse(bool value)
{
    if (!SetProperty(inverse_, value)) return;
    ApplyText("Inverse", [value](TextObject& t) {
        t.Inverse = value;
        return true;
    });
    Notify(&TextPropertiesViewModel::InverseChanged);
}

void TextPropertiesViewModel::SetFontChoice(const std::optional<QString>& value)
{
    if (!SetProperty(fontChoice_, value)) return;
    OnFontChoiceChanged();
    Notify(&TextPropertiesViewModel::FontChoiceChanged);
}

void TextPropertiesViewModel::OnFontChoiceChanged()
{
    const std::optional<QString> choice = fontChoice_;
    ApplyText("FontChoice", [choice](TextObject& t) {
        if (!choice) return false;
        const bool isPrinter = *choice == PrinterEntry();
        if (isPrinter == t.Font.IsPrinterFont && (isPrinter || t.Font.Family == *choice)) return false;
        t.Font.IsPrinterFont = isPrinter;
        t.Font.Family = isPrinter ? std::nullopt : choice;
        if (isPrinter) t.Bold = t.Italic = t.Underline = t.Strikeout = false;
        return true;
    });
    Notify(&TextPropertiesViewModel::IsSystemFontTextChanged);
    Notify(&TextPropertiesViewModel::IsPrinterFontTextChanged);
    SyncSelectedFont();
}

void TextPropertiesViewModel::SetPrinterFontsOnly(bool value)
{
    if (!SetProperty(printerFontsOnly_, value)) return;
    if (!panel_.IsLoading()) {
        const std::optional<QString> keep = fontChoice_;
        RebuildFontChoices(keep);
        // The rebuild ran under the loading flag; this writes a narrowed choice into the text.
        if (fontChoice_ != keep) OnFontChoiceChanged();
    }
    Notify(&TextPropertiesViewModel::PrinterFontsOnlyChanged);
}

void TextPropertiesViewModel::SetFontSearch(const QString& value)
{
    if (!SetProperty(fontSearch_, value)) return;
    FilterFonts();
    Notify(&TextPropertiesViewModel::FontSearchChanged);
}

void TextPropertiesViewModel::SetSelectedFont(const std::optional<QString>& value)
{
    if (!SetProperty(selectedFont_, value)) return;
    if (!panel_.IsLoading() && value && value != fontChoice_) SetFontChoice(value);
    Notify(&TextPropertiesViewModel::SelectedFontChanged);
}

void TextPropertiesViewModel::SetSelectedFontSize(const std::optional<int32_t>& value)
{
    if (!SetProperty(selectedFontSize_, value)) return;
    if (!panel_.IsLoading() && value && (!fontSize_ || *fontSize_ != Decimal(*value))) SetFontSize(Decimal(*value));
    Notify(&TextPropertiesViewModel::SelectedFontSizeChanged);
}

#define TAREL_STYLE_SETTER(Setter, field, Member)                                                                      \
    void TextPropertiesViewModel::Setter(bool value)                                                                   \
    {                                                                                                                  \
        if (!SetProperty(field, value)) return;                                                                        \
        panel_.Apply(#Member, [value](Core::LabelObject& object) {                                                     \
            return SetStyle(object, [value](TextObject& t) { t.Member = value; });                                     \
        });                                                                                                            \
        Notify(&TextPropertiesViewModel::Member##Changed);                                                             \
    }

TAREL_STYLE_SETTER(SetBold, bold_, Bold)
TAREL_STYLE_SETTER(SetItalic, italic_, Italic)
TAREL_STYLE_SETTER(SetUnderline, underline_, Underline)
TAREL_STYLE_SETTER(SetStrikeout, strikeout_, Strikeout)

#undef TAREL_STYLE_SETTER

void TextPropertiesViewModel::SetWidthScale(const OptionalDecimal& value)
{
    if (!SetProperty(widthScale_, value)) return;
    ApplyText("WidthScale", [value](TextObject& t) {
        if (!value || *value < Decimal(static_cast<int64_t>(TextObject::MinWidthScale))
            || *value > Decimal(static_cast<int64_t>(TextObject::MaxWidthScale)))
            return false;
        t.WidthScale = PropertiesNumbers::WholePart(*value);
        return true;
    });
    Notify(&TextPropertiesViewModel::WidthScaleChanged);
}

void TextPropertiesViewModel::SetLineSpacing(const OptionalDecimal& value)
{
    if (!SetProperty(lineSpacing_, value)) return;
    ApplyText("LineSpacing", [value](TextObject& t) {
        if (!value || value->IsNegative()) return false;
        t.LineSpacing = PointsToUm(*value);
        return true;
    });
    Notify(&TextPropertiesViewModel::LineSpacingChanged);
}

void TextPropertiesViewModel::SetCharacterSpacing(const OptionalDecimal& value)
{
    if (!SetProperty(characterSpacing_, value)) return;
    ApplyText("CharacterSpacing", [value](TextObject& t) {
        if (!value || value->IsNegative()) return false;
        t.CharacterSpacing = PointsToUm(*value);
        return true;
    });
    Notify(&TextPropertiesViewModel::CharacterSpacingChanged);
}

void TextPropertiesViewModel::SetRightToLeft(bool value)
{
    if (!SetProperty(rightToLeft_, value)) return;
    ApplyText("RightToLeft", [value](TextObject& t) {
        t.RightToLeft = value;
        return true;
    });
    Notify(&TextPropertiesViewModel::RightToLeftChanged);
}

}  // namespace TarelBarcode::UI::ViewModels
