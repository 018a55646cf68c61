// The text group: value, font list with printer and PC fonts, size, styles, spacing and effects.
#include "ui/viewmodels/properties/PropertiesViewModel.h"

#include "app/localization/Texts.h"

namespace TarelBarcode::UI::ViewModels {

using Core::Decimal;
using Core::TextObject;
using PropertiesNumbers::PointsToUm;
using PropertiesNumbers::UmToPoints;

QString PropertiesViewModel::PrinterEntry()
{
    return Localization::Texts::Current()[QStringLiteral("PrinterFontZero")];
}

bool PropertiesViewModel::IsSystemFontText() const
{
    const auto* text = Core::ObjectAs<TextObject>(shown_);
    return text && !text->Font.IsPrinterFont;
}

bool PropertiesViewModel::IsPrinterFontText() const
{
    const auto* text = Core::ObjectAs<TextObject>(shown_);
    return text && text->Font.IsPrinterFont;
}

void PropertiesViewModel::ApplyText(const char* property, const std::function<bool(TextObject&)>& rule)
{
    Apply(property, [&rule](Core::LabelObject& object) {
        auto* text = Core::ObjectAs<TextObject>(&object);
        return text && rule(*text);
    });
}

bool PropertiesViewModel::SetStyle(Core::LabelObject& object, const std::function<void(TextObject&)>& action)
{
    auto* text = Core::ObjectAs<TextObject>(&object);
    if (!text || text->Font.IsPrinterFont) return false;
    action(*text);
    return true;
}

void PropertiesViewModel::OnFontChanged(const QObject* context, std::function<void()> observer)
{
    for (auto changed :
         {&PropertiesViewModel::IsTextChanged, &PropertiesViewModel::IsSystemFontTextChanged,
          &PropertiesViewModel::FontChoicesChanged, &PropertiesViewModel::FontChoiceChanged,
          &PropertiesViewModel::FontSizeChanged, &PropertiesViewModel::BoldChanged, &PropertiesViewModel::ItalicChanged,
          &PropertiesViewModel::UnderlineChanged, &PropertiesViewModel::PrinterFontsOnlyChanged})
        connect(this, changed, context, observer);
}

// ---- Loading

void PropertiesViewModel::LoadTextTabs(Core::LabelObject& object)
{
    SetDescription(object.Description.value_or(QString()));
    SetIsVisible(object.Visible);
    SetAnchorIndex(static_cast<int>(object.Anchor));
    NotifyAnchors();
    Notify(&PropertiesViewModel::RotationSliderChanged);
    auto* text = Core::ObjectAs<TextObject>(&object);
    if (!text) return;
    SetTextValue(ToDisplay(text->Source.FixedValue.value_or(QString())));
    SetStrikeout(text->Strikeout);
    SetWidthScale(Decimal(std::clamp(text->WidthScale, 50, 200)));
    SetLineSpacing(UmToPoints(text->LineSpacing));
    SetCharacterSpacing(UmToPoints(text->CharacterSpacing));
    SetRightToLeft(text->RightToLeft);
    Notify(&PropertiesViewModel::IsPrinterFontTextChanged);
    data_.BuildDataChoices();
    FilterFonts();
}

void PropertiesViewModel::LoadFont(TextObject& text)
{
    if (!text.Font.IsPrinterFont) SetPrinterFontsOnly(false);
    RebuildFontChoices(text.Font.IsPrinterFont ? std::optional<QString>(PrinterEntry()) : text.Font.Family);
    SetBold(text.Bold);
    SetItalic(text.Italic);
    SetUnderline(text.Underline);
    Notify(&PropertiesViewModel::IsSystemFontTextChanged);
    Notify(&PropertiesViewModel::IsPrinterFontTextChanged);
}

void PropertiesViewModel::RefreshFontTexts()
{
    // The printer entry was built in the language of its time; a PC font stays chosen.
    std::optional<QString> keep = fontChoice_;
    const std::optional<QString> first =
        fontChoices_.isEmpty() ? std::nullopt : std::optional<QString>(fontChoices_.front());
    if (keep == first) keep.reset();
    RebuildFontChoices(keep);
}

void PropertiesViewModel::RebuildFontChoices(const std::optional<QString>& keep)
{
    LoadingScope loading(*this);
    QStringList choices{PrinterEntry()};
    if (!printerFontsOnly_) choices += PropertiesTables::SystemFontNames();
    fontChoices_ = std::move(choices);
    Notify(&PropertiesViewModel::FontChoicesChanged);
    FilterFonts();
    SetFontChoice(keep && fontChoices_.contains(*keep) ? keep : std::optional<QString>(fontChoices_.front()));
}

void PropertiesViewModel::FilterFonts()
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
    Notify(&PropertiesViewModel::FilteredFontsChanged);
    SyncSelectedFont();
}

void PropertiesViewModel::SyncSelectedFont()
{
    LoadingScope loading(*this);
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

void PropertiesViewModel::SetTextValue(const QString& value)
{
    if (!Store(textValue_, value)) return;
    ApplyText("TextValue", [value](TextObject& t) {
        t.Source = Core::ValueSource::Fixed(FromDisplay(value));
        return true;
    });
    Notify(&PropertiesViewModel::TextValueChanged);
}

void PropertiesViewModel::SetFontSize(const OptionalDecimal& value)
{
    if (!Store(fontSize_, value)) return;
    ApplyText("FontSize", [value](TextObject& t) {
        if (!value || *value <= Decimal(0)) return false;
        t.Font.SizePoints = PropertiesNumbers::ToDouble(*value);
        return true;
    });
    SyncSelectedFont();
    Notify(&PropertiesViewModel::FontSizeChanged);
}

void PropertiesViewModel::SetAlignmentIndex(int value)
{
    if (!Store(alignmentIndex_, value)) return;
    ApplyText("AlignmentIndex", [value](TextObject& t) {
        if (value < 0) return false;
        t.Alignment = value == 1 ? Core::TextAlignment::Center
            : value == 2         ? Core::TextAlignment::Right
                                 : Core::TextAlignment::Left;
        return true;
    });
    Notify(&PropertiesViewModel::AlignLeftChanged);
    Notify(&PropertiesViewModel::AlignCenterChanged);
    Notify(&PropertiesViewModel::AlignRightChanged);
    Notify(&PropertiesViewModel::AlignmentIndexChanged);
}

void PropertiesViewModel::SetAlignLeft(bool value)
{
    if (value) SetAlignmentIndex(0);
}

void PropertiesViewModel::SetAlignCenter(bool value)
{
    if (value) SetAlignmentIndex(1);
}

void PropertiesViewModel::SetAlignRight(bool value)
{
    if (value) SetAlignmentIndex(2);
}

void PropertiesViewModel::SetInverse(bool value)
{
    if (!Store(inverse_, value)) return;
    ApplyText("Inverse", [value](TextObject& t) {
        t.Inverse = value;
        return true;
    });
    Notify(&PropertiesViewModel::InverseChanged);
}

void PropertiesViewModel::SetFontChoice(const std::optional<QString>& value)
{
    if (!Store(fontChoice_, value)) return;
    OnFontChoiceChanged();
    Notify(&PropertiesViewModel::FontChoiceChanged);
}

void PropertiesViewModel::OnFontChoiceChanged()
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
    Notify(&PropertiesViewModel::IsSystemFontTextChanged);
    Notify(&PropertiesViewModel::IsPrinterFontTextChanged);
    SyncSelectedFont();
}

void PropertiesViewModel::SetPrinterFontsOnly(bool value)
{
    if (!Store(printerFontsOnly_, value)) return;
    if (!loading_) {
        const std::optional<QString> keep = fontChoice_;
        RebuildFontChoices(keep);
        // The rebuild ran under the loading flag; this writes a narrowed choice into the text.
        if (fontChoice_ != keep) OnFontChoiceChanged();
    }
    Notify(&PropertiesViewModel::PrinterFontsOnlyChanged);
}

void PropertiesViewModel::SetFontSearch(const QString& value)
{
    if (!Store(fontSearch_, value)) return;
    FilterFonts();
    Notify(&PropertiesViewModel::FontSearchChanged);
}

void PropertiesViewModel::SetSelectedFont(const std::optional<QString>& value)
{
    if (!Store(selectedFont_, value)) return;
    if (!loading_ && value && value != fontChoice_) SetFontChoice(value);
    Notify(&PropertiesViewModel::SelectedFontChanged);
}

void PropertiesViewModel::SetSelectedFontSize(const std::optional<int32_t>& value)
{
    if (!Store(selectedFontSize_, value)) return;
    if (!loading_ && value && (!fontSize_ || *fontSize_ != Decimal(*value))) SetFontSize(Decimal(*value));
    Notify(&PropertiesViewModel::SelectedFontSizeChanged);
}

#define TAREL_STYLE_SETTER(Setter, field, Member)                                                                      \
    void PropertiesViewModel::Setter(bool value)                                                                       \
    {                                                                                                                  \
        if (!Store(field, value)) return;                                                                              \
        Apply(#Member, [value](Core::LabelObject& object) {                                                            \
            return SetStyle(object, [value](TextObject& t) { t.Member = value; });                                     \
        });                                                                                                            \
        Notify(&PropertiesViewModel::Member##Changed);                                                                 \
    }

TAREL_STYLE_SETTER(SetBold, bold_, Bold)
TAREL_STYLE_SETTER(SetItalic, italic_, Italic)
TAREL_STYLE_SETTER(SetUnderline, underline_, Underline)
TAREL_STYLE_SETTER(SetStrikeout, strikeout_, Strikeout)

#undef TAREL_STYLE_SETTER

void PropertiesViewModel::SetWidthScale(const OptionalDecimal& value)
{
    if (!Store(widthScale_, value)) return;
    ApplyText("WidthScale", [value](TextObject& t) {
        if (!value || *value < Decimal(50) || *value > Decimal(200)) return false;
        t.WidthScale = PropertiesNumbers::WholePart(*value);
        return true;
    });
    Notify(&PropertiesViewModel::WidthScaleChanged);
}

void PropertiesViewModel::SetLineSpacing(const OptionalDecimal& value)
{
    if (!Store(lineSpacing_, value)) return;
    ApplyText("LineSpacing", [value](TextObject& t) {
        if (!value || value->IsNegative()) return false;
        t.LineSpacing = PointsToUm(*value);
        return true;
    });
    Notify(&PropertiesViewModel::LineSpacingChanged);
}

void PropertiesViewModel::SetCharacterSpacing(const OptionalDecimal& value)
{
    if (!Store(characterSpacing_, value)) return;
    ApplyText("CharacterSpacing", [value](TextObject& t) {
        if (!value || value->IsNegative()) return false;
        t.CharacterSpacing = PointsToUm(*value);
        return true;
    });
    Notify(&PropertiesViewModel::CharacterSpacingChanged);
}

void PropertiesViewModel::SetRightToLeft(bool value)
{
    if (!Store(rightToLeft_, value)) return;
    ApplyText("RightToLeft", [value](TextObject& t) {
        t.RightToLeft = value;
        return true;
    });
    Notify(&PropertiesViewModel::RightToLeftChanged);
}

}  // namespace TarelBarcode::UI::ViewModels
