// The symbology picker: the catalogue grouped by family, filtered by a search, and the pick that
// resets what depends on the symbology.
#include "ui/viewmodels/properties/BarcodePropertiesViewModel.h"

#include "ui/viewmodels/properties/PropertiesViewModel.h"

#include "core/barcodes/BarcodeData.h"
#include "ui/localization/Texts.h"

#include <cmath>
#include <limits>

namespace TarelBarcode::UI::ViewModels {

using Core::SymbologyInfo;

void BarcodePropertiesViewModel::SetSymbologySearch(const QString& value)
{
    if (!SetProperty(symbologySearch_, value)) return;
    FilterSymbologies();
    Notify(&BarcodePropertiesViewModel::SymbologySearchChanged);
}

void BarcodePropertiesViewModel::FilterSymbologies()
{
    const QString query = symbologySearch_.trimmed();
    std::vector<Core::SymbologyFamily> families;
    for (const SymbologyInfo& row : SymbologyInfo::All())
        if (std::find(families.begin(), families.end(), row.Family) == families.end()) families.push_back(row.Family);

    std::vector<SymbologyChoice> choices;
    for (Core::SymbologyFamily family : families) {
        bool captioned = false;
        for (const SymbologyInfo& row : SymbologyInfo::All()) {
            if (row.Family != family) continue;
            const bool matches = query.isEmpty() || row.Name.contains(query, Qt::CaseInsensitive)
                || Core::EnumName(row.Symbology).contains(query, Qt::CaseInsensitive);
            if (!matches) continue;
            if (!captioned) {
                choices.push_back(
                    {Localization::Texts::Current()[QStringLiteral("Family") + Core::EnumName(family)], std::nullopt});
                captioned = true;
            }
            choices.push_back({row.Name, row.Symbology});
        }
    }
    symbologyChoices_ = std::move(choices);
    Notify(&BarcodePropertiesViewModel::SymbologyChoicesChanged);
}

void BarcodePropertiesViewModel::PickSymbology(const std::optional<SymbologyChoice>& choice)
{
    if (!choice || choice->IsHeader()) return;
    const Core::Symbology picked = *choice->Value;
    panel_.Apply("Symbology", [this, picked](Core::LabelObject& object) {
        auto* barcode = Core::ObjectAs<Core::BarcodeObject>(&object);
        if (!barcode || barcode->Symbology == picked) return false;
        const SymbologyInfo& row = SymbologyInfo::Get(picked);
        barcode->Symbology = picked;
        barcode->Details.reset();
        barcode->RowHeight = 0;
        // The catalogue's module sizes are for 203 dpi.
        const double scaled = static_cast<double>(int64_t{row.ModuleDots} * panel_.Dpi()) / 203.0;
        const double even = std::nearbyint(scaled);
        const int32_t dots =
            static_cast<int32_t>(std::clamp(even, 1.0, static_cast<double>(std::numeric_limits<int32_t>::max())));
        try {
            barcode->XDimension = Core::UnitConverter::FromDots(dots, panel_.Dpi());
        } catch (const std::exception&) {
            // keeps the old module: no model length holds that many dots
        }
        if (!barcode->CheckDigit) barcode->CheckDigit = Core::CheckDigitOptions{};
        barcode->CheckDigit->Include = !row.Has(Core::SymbologyFeatures::OptionalCheckDigit);
        if (barcode->Source.Kind == Core::ValueSourceKind::Fixed) {
            const auto prepared =
                Core::BarcodeData::Prepare(picked, barcode->Source.FixedValue.value_or(QString()), barcode->CheckDigit);
            if (!prepared.IsValid()) barcode->Source = Core::ValueSource::Fixed(row.Sample);
        }
        return true;
    });
    panel_.Refresh();
}

}  // namespace TarelBarcode::UI::ViewModels
