// The barcode group: common barcode fields, per-symbology details and the live check of the data.
#include "ui/viewmodels/properties/BarcodePropertiesViewModel.h"

#include "ui/viewmodels/properties/PropertiesViewModel.h"

#include "core/barcodes/BarcodeData.h"
#include "core/values/ValueResolver.h"
#include "ui/localization/Texts.h"

#include <stdexcept>

namespace TarelBarcode::UI::ViewModels {

using Core::BarcodeObject;
using Core::Decimal;
using Core::Symbology;
using Core::SymbologyFeatures;
using Localization::Texts;
using PropertiesNumbers::RoundHalfEven;
using PropertiesNumbers::WholePart;

namespace {

bool Below(const OptionalDecimal& value, int64_t limit)
{
    return !value || *value < Decimal(limit);
}

bool Above(const OptionalDecimal& value, int64_t limit)
{
    return value && *value > Decimal(limit);
}

bool IsOneOf(Symbology s, std::initializer_list<Symbology> list)
{
    return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

BarcodePropertiesViewModel::BarcodePropertiesViewModel(PropertiesViewModel& panel) : PropertiesPart(panel)
{
    qrModelOptions_ = {QStringLiteral("1"), QStringLiteral("2")};
    maxiCodeModeOptions_ = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                            QStringLiteral("6")};
}

const Core::SymbologyInfo* BarcodePropertiesViewModel::Info() const
{
    const auto* barcode = Core::ObjectAs<BarcodeObject>(panel_.SelectedObject());
    if (!barcode || !Core::IsDefined(barcode->Symbology)) return nullptr;
    return &Core::SymbologyInfo::Get(barcode->Symbology);
}

// ---- Capability flags

QString BarcodePropertiesViewModel::SymbologyName() const
{
    const auto* info = Info();
    return info ? info->Name : QString();
}

bool BarcodePropertiesViewModel::HasModule() const
{
    const auto* info = Info();
    return info && !info->Has(SymbologyFeatures::FixedSize);
}

bool BarcodePropertiesViewModel::HasBarHeight() const
{
    const auto* info = Info();
    return info && info->Has(SymbologyFeatures::BarHeight);
}

bool BarcodePropertiesViewModel::HasRatio() const
{
    const auto* info = Info();
    return info && info->Has(SymbologyFeatures::Ratio);
}

bool BarcodePropertiesViewModel::HasHumanReadable() const
{
    const auto* info = Info();
    return info && info->Has(SymbologyFeatures::HumanReadable);
}

bool BarcodePropertiesViewModel::HasCheckDigitOption() const
{
    const auto* info = Info();
    return info && info->Has(SymbologyFeatures::OptionalCheckDigit);
}

bool BarcodePropertiesViewModel::HasCheckMode() const
{
    const auto* info = Info();
    if (!info) return false;
    if (IsOneOf(info->Symbology,
                {Symbology::Sscc, Symbology::Ean8, Symbology::Ean13, Symbology::Ean14, Symbology::UpcA, Symbology::UpcE,
                 Symbology::Itf14, Symbology::Itf16, Symbology::Gs1DataBarOmnidirectional,
                 Symbology::Gs1DataBarTruncated, Symbology::Gs1DataBarStacked,
                 Symbology::Gs1DataBarStackedOmnidirectional, Symbology::Gs1DataBarLimited}))
        return true;
    return info->Has(SymbologyFeatures::Gs1Data);
}

bool BarcodePropertiesViewModel::HasBearer() const
{
    const auto* info = Info();
    return info && info->Has(SymbologyFeatures::BearerBars);
}

bool BarcodePropertiesViewModel::IsCode128() const
{
    const auto* info = Info();
    return info && info->Symbology == Symbology::Code128;
}

bool BarcodePropertiesViewModel::IsQr() const
{
    const auto* info = Info();
    return info && IsOneOf(info->Symbology, {Symbology::QrCode, Symbology::Gs1QrCode});
}

bool BarcodePropertiesViewModel::IsDataMatrix() const
{
    const auto* info = Info();
    return info && IsOneOf(info->Symbology, {Symbology::DataMatrix, Symbology::Gs1DataMatrix});
}

bool BarcodePropertiesViewModel::IsPdf417() const
{
    const auto* info = Info();
    return info && info->Symbology == Symbology::Pdf417;
}

bool BarcodePropertiesViewModel::IsMicroPdf417() const
{
    const auto* info = Info();
    return info && info->Symbology == Symbology::MicroPdf417;
}

bool BarcodePropertiesViewModel::HasRowHeight() const
{
    const auto* info = Info();
    return info && info->Has(SymbologyFeatures::Stacked);
}

bool BarcodePropertiesViewModel::IsAztec() const
{
    const auto* info = Info();
    return info && info->Symbology == Symbology::Aztec;
}

bool BarcodePropertiesViewModel::IsMaxiCode() const
{
    const auto* info = Info();
    return info && info->Symbology == Symbology::MaxiCode;
}

bool BarcodePropertiesViewModel::IsDataBarStacked() const
{
    const auto* info = Info();
    return info && info->Symbology == Symbology::Gs1DataBarExpandedStacked;
}

bool BarcodePropertiesViewModel::IsGs1Data() const
{
    const auto* info = Info();
    return info && info->Has(SymbologyFeatures::Gs1Data);
}

bool BarcodePropertiesViewModel::IsApproximatePreview() const
{
    const auto* info = Info();
    return info
        && IsOneOf(info->Symbology,
                   {Symbology::UspsIntelligentMail, Symbology::Gs1DataBarOmnidirectional,
                    Symbology::Gs1DataBarTruncated, Symbology::Gs1DataBarStacked,
                    Symbology::Gs1DataBarStackedOmnidirectional, Symbology::Gs1DataBarLimited,
                    Symbology::Gs1DataBarExpanded, Symbology::Gs1DataBarExpandedStacked, Symbology::MicroPdf417});
}

// ---- Texts, loading and the live check

void BarcodePropertiesViewModel::RefreshTexts()
{
    const Texts& t = Texts::Current();
    humanReadableOptions_ = {t[QStringLiteral("HumanNone")], t[QStringLiteral("HumanBelow")],
                             t[QStringLiteral("HumanAbove")]};
    Notify(&BarcodePropertiesViewModel::HumanReadableOptionsChanged);
    checkModeOptions_ = {t[QStringLiteral("CheckModeGenerate")], t[QStringLiteral("CheckModeVerify")]};
    Notify(&BarcodePropertiesViewModel::CheckModeOptionsChanged);
    code128SubsetOptions_ = {t[QStringLiteral("SubsetAuto")], QStringLiteral("A"), QStringLiteral("B"),
                             QStringLiteral("C")};
    Notify(&BarcodePropertiesViewModel::Code128SubsetOptionsChanged);
    qrCorrectionOptions_ = {t[QStringLiteral("QrCorrectionL")], t[QStringLiteral("QrCorrectionM")],
                            t[QStringLiteral("QrCorrectionQ")], t[QStringLiteral("QrCorrectionH")]};
    Notify(&BarcodePropertiesViewModel::QrCorrectionOptionsChanged);
    dataMatrixShapeOptions_ = {t[QStringLiteral("ShapeSquare")], t[QStringLiteral("ShapeRectangle")]};
    Notify(&BarcodePropertiesViewModel::DataMatrixShapeOptionsChanged);
    QStringList security{t[QStringLiteral("SubsetAuto")]};
    for (int level = 1; level <= 8; ++level) security.push_back(QString::number(level));
    pdf417SecurityOptions_ = std::move(security);
    Notify(&BarcodePropertiesViewModel::Pdf417SecurityOptionsChanged);
    if (SetProperty(symbologySearch_, QString())) Notify(&BarcodePropertiesViewModel::SymbologySearchChanged);
    FilterSymbologies();
}

void BarcodePropertiesViewModel::Load(BarcodeObject& barcode)
{
    for (auto changed : PropertiesTables::BarcodeCapabilitySignals()) Notify(changed);

    using Core::DetailsAs;
    const auto* code128 = DetailsAs<Core::Code128Details>(barcode.Details);
    const auto* qr = DetailsAs<Core::QrCodeDetails>(barcode.Details);
    const auto* matrix = DetailsAs<Core::DataMatrixDetails>(barcode.Details);
    const auto* pdf = DetailsAs<Core::Pdf417Details>(barcode.Details);
    const auto* micro = DetailsAs<Core::MicroPdf417Details>(barcode.Details);
    const auto* aztec = DetailsAs<Core::AztecDetails>(barcode.Details);
    const auto* maxi = DetailsAs<Core::MaxiCodeDetails>(barcode.Details);
    const auto* dataBar = DetailsAs<Core::DataBarDetails>(barcode.Details);
    const Core::CheckDigitOptions check = barcode.CheckDigit.value_or(Core::CheckDigitOptions{});
    const Core::BearerBarOptions bearer = barcode.BearerBar.value_or(Core::BearerBarOptions{});
    const auto position = barcode.HumanReadable.value_or(Core::HumanReadableOptions{}).Position;

    SetBarcodeValue(barcode.Source.FixedValue.value_or(QString()));
    int32_t dots = 0;
    try {
        dots = Core::UnitConverter::ToDots(barcode.XDimension, panel_.Dpi());
    } catch (const std::exception&) {
        dots = 0;
    }
    SetModuleDots(Decimal(dots));
    SetBarHeight(panel_.Mm(barcode.BarHeight));
    SetRatio(std::clamp(PropertiesNumbers::FromDouble(barcode.WideToNarrowRatio), Decimal(2), Decimal(3)));
    SetHumanReadableIndex(position == Core::HumanReadablePosition::None        ? 0
                              : position == Core::HumanReadablePosition::Above ? 2
                                                                               : 1);
    SetIncludeCheckDigit(check.Include);
    SetCheckModeIndex(check.Mode == Core::CheckDigitMode::Verify ? 1 : 0);
    SetBearerBars(bearer.Mode != Core::BearerBarMode::None);
    SetBearerMultiplier(Decimal(std::max(bearer.Multiplier, 1)));
    SetBearerFrame(bearer.ShowVerticalBars);
    SetCode128SubsetIndex(code128 ? static_cast<int>(code128->Subset) : 0);
    SetQrCorrectionIndex(qr ? static_cast<int>(qr->ErrorCorrection) : 1);
    SetQrModelIndex(qr && qr->Model == 1 ? 0 : 1);
    SetDataMatrixShapeIndex(matrix ? static_cast<int>(matrix->Shape) : 0);
    SetPdf417SecurityIndex(pdf ? std::clamp(pdf->SecurityLevel, 0, 8) : 0);
    SetPdf417Columns(Decimal(pdf ? pdf->Columns : 0));
    SetPdf417Truncated(pdf && pdf->Truncated);
    SetRowHeightModules(Decimal(barcode.RowHeight > 0                             ? barcode.RowHeight
                                    : barcode.Symbology == Symbology::MicroPdf417 ? 2
                                                                                  : 3));
    SetMicroPdf417Mode(Decimal(micro ? micro->Mode : 0));
    SetAztecCorrection(Decimal(aztec ? aztec->ErrorCorrection : 0));
    SetMaxiCodeModeIndex(maxi ? std::clamp(maxi->Mode - 2, 0, 4) : 2);
    SetDataBarSegments(Decimal(dataBar ? dataBar->SegmentsPerRow : 4));
    UpdateBarcodeProblem(barcode);
}

void BarcodePropertiesViewModel::SetBarcodeProblem(const QString& value)
{
    if (!SetProperty(barcodeProblem_, value)) return;
    Notify(&BarcodePropertiesViewModel::BarcodeProblemChanged);
    Notify(&BarcodePropertiesViewModel::HasBarcodeProblemChanged);
}

void BarcodePropertiesViewModel::UpdateBarcodeProblem(const BarcodeObject& barcode)
{
    if (!panel_.Document()) {
        SetBarcodeProblem(QString());
        return;
    }
    const QString value = panel_.ResolvedNow(barcode.Source);
    const Core::PreparedBarcode prepared = Core::BarcodeData::Prepare(barcode, value);
    const Texts& t = Texts::Current();
    const QString argument = prepared.Argument.value_or(QString());
    QString text;
    switch (prepared.Problem) {
    case Core::BarcodeDataProblem::None:
        break;
    case Core::BarcodeDataProblem::Empty:
        text = t[QStringLiteral("BarcodeProblemEmpty")];
        break;
    case Core::BarcodeDataProblem::InvalidCharacters:
        text = t.Format(QStringLiteral("BarcodeProblemCharacters"), argument);
        break;
    case Core::BarcodeDataProblem::InvalidLength:
        text = t.Format(QStringLiteral("BarcodeProblemLength"), argument);
        break;
    case Core::BarcodeDataProblem::WrongCheckDigit:
        text = t.Format(QStringLiteral("BarcodeProblemCheckDigit"), argument);
        break;
    case Core::BarcodeDataProblem::InvalidGs1:
        text = t[QStringLiteral("BarcodeProblemGs1")];
        break;
    }
    SetBarcodeProblem(text);
}

void BarcodePropertiesViewModel::ApplyBarcode(const char* property, const std::function<bool(BarcodeObject&)>& rule)
{
    panel_.Apply(property, [this, &rule](Core::LabelObject& object) {
        auto* barcode = Core::ObjectAs<BarcodeObject>(&object);
        if (!barcode || !rule(*barcode)) return false;
        UpdateBarcodeProblem(*barcode);
        return true;
    });
}

// ---- Edits

void BarcodePropertiesViewModel::SetBarcodeValue(const QString& value)
{
    if (!SetProperty(barcodeValue_, value)) return;
    ApplyBarcode("BarcodeValue", [value](BarcodeObject& b) {
        b.Source = Core::ValueSource::Fixed(value);
        return true;
    });
    Notify(&BarcodePropertiesViewModel::BarcodeValueChanged);
}

void BarcodePropertiesViewModel::SetModuleDots(const OptionalDecimal& value)
{
    if (!SetProperty(moduleDots_, value)) return;
    ApplyBarcode("ModuleDots", [this, value](BarcodeObject& b) {
        if (Below(value, 1)) return false;
        try {
            b.XDimension = Core::UnitConverter::FromDots(WholePart(RoundHalfEven(*value, 0)), panel_.Dpi());
        } catch (const std::exception&) {
            return false;  // beyond any length the model can hold
        }
        return true;
    });
    Notify(&BarcodePropertiesViewModel::ModuleDotsChanged);
}

void BarcodePropertiesViewModel::SetBarHeight(const OptionalDecimal& value)
{
    if (!SetProperty(barHeight_, value)) return;
    ApplyBarcode("BarHeight", [this, value](BarcodeObject& b) {
        if (!value || *value <= Decimal(0)) return false;
        b.BarHeight = panel_.Um(value);
        return true;
    });
    Notify(&BarcodePropertiesViewModel::BarHeightChanged);
}

void BarcodePropertiesViewModel::SetRatio(const OptionalDecimal& value)
{
    if (!SetProperty(ratio_, value)) return;
    ApplyBarcode("Ratio", [value](BarcodeObject& b) {
        if (Below(value, 2) || Above(value, 3)) return false;
        b.WideToNarrowRatio = PropertiesNumbers::ToDouble(RoundHalfEven(*value, 1));
        return true;
    });
    Notify(&BarcodePropertiesViewModel::RatioChanged);
}

void BarcodePropertiesViewModel::SetHumanReadableIndex(int value)
{
    if (!SetProperty(humanReadableIndex_, value)) return;
    ApplyBarcode("HumanReadableIndex", [value](BarcodeObject& b) {
        if (value < 0) return false;
        if (!b.HumanReadable) b.HumanReadable = Core::HumanReadableOptions{};
        b.HumanReadable->Position = value == 0 ? Core::HumanReadablePosition::None
            : value == 2                       ? Core::HumanReadablePosition::Above
                                               : Core::HumanReadablePosition::Below;
        return true;
    });
    Notify(&BarcodePropertiesViewModel::HumanReadableIndexChanged);
}

void BarcodePropertiesViewModel::SetIncludeCheckDigit(bool value)
{
    if (!SetProperty(includeCheckDigit_, value)) return;
    ApplyBarcode("IncludeCheckDigit", [value](BarcodeObject& b) {
        if (!b.CheckDigit) b.CheckDigit = Core::CheckDigitOptions{};
        b.CheckDigit->Include = value;
        return true;
    });
    Notify(&BarcodePropertiesViewModel::IncludeCheckDigitChanged);
}

void BarcodePropertiesViewModel::SetCheckModeIndex(int value)
{
    if (!SetProperty(checkModeIndex_, value)) return;
    ApplyBarcode("CheckModeIndex", [value](BarcodeObject& b) {
        if (value < 0) return false;
        if (!b.CheckDigit) b.CheckDigit = Core::CheckDigitOptions{};
        b.CheckDigit->Mode = value == 1 ? Core::CheckDigitMode::Verify : Core::CheckDigitMode::Generate;
        return true;
    });
    Notify(&BarcodePropertiesViewModel::CheckModeIndexChanged);
}

void BarcodePropertiesViewModel::SetBearerBars(bool value)
{
    if (!SetProperty(bearerBars_, value)) return;
    ApplyBarcode("BearerBars", [this, value](BarcodeObject& b) {
        if (!b.BearerBar) b.BearerBar = Core::BearerBarOptions{};
        b.BearerBar->Mode = value ? Core::BearerBarMode::Variable : Core::BearerBarMode::None;
        if (value && b.BearerBar->Multiplier < 2) {
            b.BearerBar->Multiplier = 2;
            PropertiesViewModel::LoadingScope loading(panel_);
            SetBearerMultiplier(Decimal(2));
        }
        return true;
    });
    Notify(&BarcodePropertiesViewModel::BearerBarsChanged);
}

void BarcodePropertiesViewModel::SetBearerMultiplier(const OptionalDecimal& value)
{
    if (!SetProperty(bearerMultiplier_, value)) return;
    ApplyBarcode("BearerMultiplier", [value](BarcodeObject& b) {
        if (Below(value, 1)) return false;
        if (!b.BearerBar) b.BearerBar = Core::BearerBarOptions{};
        b.BearerBar->Multiplier = WholePart(*value);
        return true;
    });
    Notify(&BarcodePropertiesViewModel::BearerMultiplierChanged);
}

void BarcodePropertiesViewModel::SetBearerFrame(bool value)
{
    if (!SetProperty(bearerFrame_, value)) return;
    ApplyBarcode("BearerFrame", [value](BarcodeObject& b) {
        if (!b.BearerBar) b.BearerBar = Core::BearerBarOptions{};
        b.BearerBar->ShowVerticalBars = value;
        return true;
    });
    Notify(&BarcodePropertiesViewModel::BearerFrameChanged);
}

void BarcodePropertiesViewModel::SetCode128SubsetIndex(int value)
{
    if (!SetProperty(code128SubsetIndex_, value)) return;
    ApplyBarcode("Code128SubsetIndex", [value](BarcodeObject& b) {
        if (value < 0) return false;
        Details<Core::Code128Details>(b).Subset = static_cast<Core::Code128Subset>(std::min(value, 3));
        return true;
    });
    Notify(&BarcodePropertiesViewModel::Code128SubsetIndexChanged);
}

void BarcodePropertiesViewModel::SetQrCorrectionIndex(int value)
{
    if (!SetProperty(qrCorrectionIndex_, value)) return;
    ApplyBarcode("QrCorrectionIndex", [value](BarcodeObject& b) {
        if (value < 0) return false;
        Details<Core::QrCodeDetails>(b).ErrorCorrection = static_cast<Core::QrErrorCorrection>(std::min(value, 3));
        return true;
    });
    Notify(&BarcodePropertiesViewModel::QrCorrectionIndexChanged);
}

void BarcodePropertiesViewModel::SetQrModelIndex(int value)
{
    if (!SetProperty(qrModelIndex_, value)) return;
    ApplyBarcode("QrModelIndex", [value](BarcodeObject& b) {
        if (value < 0) return false;
        Details<Core::QrCodeDetails>(b).Model = value + 1;
        return true;
    });
    Notify(&BarcodePropertiesViewModel::QrModelIndexChanged);
}

void BarcodePropertiesViewModel::SetDataMatrixShapeIndex(int value)
{
    if (!SetProperty(dataMatrixShapeIndex_, value)) return;
    ApplyBarcode("DataMatrixShapeIndex", [value](BarcodeObject& b) {
        if (value < 0) return false;
        Details<Core::DataMatrixDetails>(b).Shape = static_cast<Core::DataMatrixShape>(std::min(value, 1));
        return true;
    });
    Notify(&BarcodePropertiesViewModel::DataMatrixShapeIndexChanged);
}

void BarcodePropertiesViewModel::SetPdf417SecurityIndex(int value)
{
    if (!SetProperty(pdf417SecurityIndex_, value)) return;
    ApplyBarcode("Pdf417SecurityIndex", [value](BarcodeObject& b) {
        if (value < 0) return false;
        Details<Core::Pdf417Details>(b).SecurityLevel = value;
        return true;
    });
    Notify(&BarcodePropertiesViewModel::Pdf417SecurityIndexChanged);
}

void BarcodePropertiesViewModel::SetPdf417Columns(const OptionalDecimal& value)
{
    if (!SetProperty(pdf417Columns_, value)) return;
    ApplyBarcode("Pdf417Columns", [value](BarcodeObject& b) {
        if (Below(value, 0) || Above(value, 30)) return false;
        Details<Core::Pdf417Details>(b).Columns = WholePart(*value);
        return true;
    });
    Notify(&BarcodePropertiesViewModel::Pdf417ColumnsChanged);
}

void BarcodePropertiesViewModel::SetPdf417Truncated(bool value)
{
    if (!SetProperty(pdf417Truncated_, value)) return;
    ApplyBarcode("Pdf417Truncated", [value](BarcodeObject& b) {
        Details<Core::Pdf417Details>(b).Truncated = value;
        return true;
    });
    Notify(&BarcodePropertiesViewModel::Pdf417TruncatedChanged);
}

void BarcodePropertiesViewModel::SetRowHeightModules(const OptionalDecimal& value)
{
    if (!SetProperty(rowHeightModules_, value)) return;
    ApplyBarcode("RowHeightModules", [value](BarcodeObject& b) {
        if (Below(value, 1)) return false;
        b.RowHeight = WholePart(*value);
        return true;
    });
    Notify(&BarcodePropertiesViewModel::RowHeightModulesChanged);
}

void BarcodePropertiesViewModel::SetMicroPdf417Mode(const OptionalDecimal& value)
{
    if (!SetProperty(microPdf417Mode_, value)) return;
    ApplyBarcode("MicroPdf417Mode", [value](BarcodeObject& b) {
        if (Below(value, 0) || Above(value, 33)) return false;
        Details<Core::MicroPdf417Details>(b).Mode = WholePart(*value);
        return true;
    });
    Notify(&BarcodePropertiesViewModel::MicroPdf417ModeChanged);
}

void BarcodePropertiesViewModel::SetAztecCorrection(const OptionalDecimal& value)
{
    if (!SetProperty(aztecCorrection_, value)) return;
    ApplyBarcode("AztecCorrection", [value](BarcodeObject& b) {
        if (Below(value, 0) || Above(value, 99)) return false;
        Details<Core::AztecDetails>(b).ErrorCorrection = WholePart(*value);
        return true;
    });
    Notify(&BarcodePropertiesViewModel::AztecCorrectionChanged);
}

void BarcodePropertiesViewModel::SetMaxiCodeModeIndex(int value)
{
    if (!SetProperty(maxiCodeModeIndex_, value)) return;
    ApplyBarcode("MaxiCodeModeIndex", [value](BarcodeObject& b) {
        if (value < 0) return false;
        Details<Core::MaxiCodeDetails>(b).Mode = value + 2;
        return true;
    });
    Notify(&BarcodePropertiesViewModel::MaxiCodeModeIndexChanged);
}

void BarcodePropertiesViewModel::SetDataBarSegments(const OptionalDecimal& value)
{
    if (!SetProperty(dataBarSegments_, value)) return;
    ApplyBarcode("DataBarSegments", [value](BarcodeObject& b) {
        if (Below(value, 2) || Above(value, 22)) return false;
        const int32_t whole = WholePart(*value);
        Details<Core::DataBarDetails>(b).SegmentsPerRow = whole - whole % 2;
        return true;
    });
    Notify(&BarcodePropertiesViewModel::DataBarSegmentsChanged);
}

}  // namespace TarelBarcode::UI::ViewModels
