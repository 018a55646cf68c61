#include "ui/viewmodels/mainview/MainViewModel.h"

#include "app/localization/Texts.h"
#include "core/model/Units.h"
#include "ui/viewmodels/common/Rounding.h"

#include <QLocale>

#include <cmath>

namespace TarelBarcode::UI::ViewModels {

using Core::Decimal;
using Core::LengthUnit;
using Localization::AppLanguage;
using Localization::Texts;

namespace {

// Lengths in the status bar follow the user's regional settings, without group separators.
QLocale ProcessCulture()
{
    QLocale culture;
    culture.setNumberOptions(QLocale::OmitGroupSeparator);
    return culture;
}

// "0.###": up to three decimals, trailing zeros dropped.
QString UpToThreeDecimals(double value, const QLocale& culture)
{
    QString text = culture.toString(value, 'f', 3);
    const QString point = culture.decimalPoint();
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(point)) text.chop(point.size());
    }
    return text;
}

}  // namespace

// ---- Zoom

void MainViewModel::SetZoom(double zoom)
{
    if (zoom == zoom_ || (std::isnan(zoom) && std::isnan(zoom_))) return;
    zoom_ = zoom;
    Notify("Zoom");
    Notify("ZoomPercentText");
    Notify("ZoomEntry");
}

QString MainViewModel::ZoomPercentText() const
{
    return ProcessCulture().toString(std::round(zoom_ * 100.0), 'f', 0) + QLatin1Char('%');
}

void MainViewModel::SetZoomEntry(const QString& text)
{
    QString cleaned = text;
    cleaned.remove(QLatin1Char('%'));
    cleaned = cleaned.trimmed();
    bool ok = false;
    // The invariant reading: "." as decimal point, no thousands separators.
    const double value = cleaned.contains(QLatin1Char(',')) ? 0.0 : QLocale::c().toDouble(cleaned, &ok);
    if (ok && value > 0) SetZoom(std::clamp(value / 100.0, 0.25, 8.0));
    Notify("ZoomEntry");
}

QStringList MainViewModel::ZoomPresets() const
{
    return {"25%", "50%", "75%", "100%", "150%", "200%", "300%", "400%", "600%", "800%"};
}

// ---- Cursor, units and sizes

void MainViewModel::SetCursorPosition(std::optional<QPointF> position)
{
    if (position == cursorPosition_) return;
    cursorPosition_ = position;
    Notify("CursorPosition");
    Notify("CursorText");
}

LengthUnit MainViewModel::DisplayUnit() const
{
    const LengthUnit unit = document_.Setup.DisplayUnit;
    return unit == LengthUnit::Centimeter || unit == LengthUnit::Inch ? unit : LengthUnit::Millimeter;
}

QString MainViewModel::UnitSuffix() const
{
    switch (DisplayUnit()) {
    case LengthUnit::Centimeter:
        return QStringLiteral("cm");
    case LengthUnit::Inch:
        return QStringLiteral("in");
    case LengthUnit::Millimeter:
    case LengthUnit::Point:
    case LengthUnit::Dot:
        return QStringLiteral("mm");
    }
    return QStringLiteral("mm");
}

QString MainViewModel::FormatLength(double micrometres) const
{
    const double value = Core::UnitConverter::ToUnit(NearestInt32(micrometres), DisplayUnit(), 203);
    const int decimals = DisplayUnit() == LengthUnit::Inch ? 3 : 2;
    return ProcessCulture().toString(value, 'f', decimals) + QLatin1Char(' ') + UnitSuffix();
}

QString MainViewModel::CursorText() const
{
    if (!cursorPosition_) return QString();
    const int32_t x = NearestInt32(cursorPosition_->x());
    const int32_t y = NearestInt32(cursorPosition_->y());
    const int32_t dpi = document_.Printer.Dpi;
    return Texts::Current().Format("StatusCursor", FormatLength(x), Core::UnitConverter::ToDots(x, dpi),
                                   FormatLength(y), Core::UnitConverter::ToDots(y, dpi));
}

QString MainViewModel::LabelSizeText() const
{
    const QLocale culture = ProcessCulture();
    const auto inUnit = [&](int32_t micrometres) {
        return UpToThreeDecimals(Core::UnitConverter::ToUnit(micrometres, DisplayUnit(), 203), culture);
    };
    return inUnit(document_.Setup.Width) + QStringLiteral(" \u00D7 ") + inUnit(document_.Setup.Height)
        + QLatin1Char(' ') + UnitSuffix();
}

QString MainViewModel::DpiText() const
{
    return QString::number(document_.Printer.Dpi) + QStringLiteral(" dpi");
}

void MainViewModel::SetDisplayUnit(LengthUnit unit)
{
    if (unit == document_.Setup.DisplayUnit) return;
    document_.Setup.DisplayUnit = unit;
    settings_.Unit = unit;
    SaveSettings();
    Commit(std::nullopt, true);
    properties_->Show(document_, selection_);
    Notify("LabelSizeText");
    Notify("UnitSuffix");
}

// ---- Grid

Decimal MainViewModel::GridSizeX() const
{
    return MillimetresOf(document_.Style.GridSpacing);
}

Decimal MainViewModel::GridSizeY() const
{
    return MillimetresOf(document_.Style.GridSpacingY.value_or(document_.Style.GridSpacing));
}

Decimal MainViewModel::GridOffsetX() const
{
    return MillimetresOf(document_.Style.GridOffsetX);
}

Decimal MainViewModel::GridOffsetY() const
{
    return MillimetresOf(document_.Style.GridOffsetY);
}

void MainViewModel::SetGrid(std::optional<Decimal> millimetres, const Decimal& minimum,
                            const std::function<void(int32_t)>& store)
{
    if (!millimetres) return;
    const Decimal value = std::max(*millimetres, minimum);
    store(NearestInt32(value * Decimal(1000)));
    Commit(QStringLiteral("grid"), true);
    NotifyGrid();
}

namespace {

Decimal Quarter()
{
    return *Decimal::FromParts(false, 25, 2);
}

}  // namespace

void MainViewModel::SetGridSizeX(std::optional<Decimal> millimetres)
{
    SetGrid(millimetres, Quarter(), [this](int32_t v) { document_.Style.GridSpacing = v; });
}

void MainViewModel::SetGridSizeY(std::optional<Decimal> millimetres)
{
    SetGrid(millimetres, Quarter(), [this](int32_t v) { document_.Style.GridSpacingY = v; });
}

void MainViewModel::SetGridOffsetX(std::optional<Decimal> millimetres)
{
    SetGrid(millimetres, Decimal(0), [this](int32_t v) { document_.Style.GridOffsetX = v; });
}

void MainViewModel::SetGridOffsetY(std::optional<Decimal> millimetres)
{
    SetGrid(millimetres, Decimal(0), [this](int32_t v) { document_.Style.GridOffsetY = v; });
}

void MainViewModel::NotifyGrid()
{
    for (const char* name : {"GridSizeX", "GridSizeY", "GridOffsetX", "GridOffsetY"}) Notify(name);
}

void MainViewModel::NotifyView()
{
    Notify("GraphicObjects");
    NotifyGrid();
}

// ---- Settings-backed options

void MainViewModel::SetSnapMode(Core::SnapMode mode)
{
    if (mode == settings_.ViewSnap) return;
    settings_.ViewSnap = mode;
    SaveSettings();
    for (const char* name : {"SnapMode", "SnapToObjects", "SnapToGrid", "SnapNone"}) Notify(name);
}

void MainViewModel::SetViewRotation(int quarterTurns)
{
    const int normalised = ((quarterTurns % 4) + 4) % 4;
    if (normalised == settings_.ViewRotation) return;
    settings_.ViewRotation = normalised;
    SaveSettings();
    Notify("ViewRotation");
}

void MainViewModel::SetShowObjectNames(bool show)
{
    if (show == settings_.ViewShowNames) return;
    settings_.ViewShowNames = show;
    SaveSettings();
    Notify("ShowObjectNames");
}

void MainViewModel::SetShowPrinterElements(bool show)
{
    if (show == settings_.ViewShowPrinterElements) return;
    settings_.ViewShowPrinterElements = show;
    SaveSettings();
    Notify("ShowPrinterElements");
}

void MainViewModel::SetShowDataSources(bool show)
{
    if (show == settings_.ViewShowDataSources) return;
    settings_.ViewShowDataSources = show;
    SaveSettings();
    Notify("ShowDataSources");
}

void MainViewModel::SetShowSplashOnStartup(bool show)
{
    if (show == settings_.ShowSplash) return;
    settings_.ShowSplash = show;
    SaveSettings();
    Notify("ShowSplashOnStartup");
}

void MainViewModel::SetSelectedSkin(Services::AppSkin skin)
{
    if (skin == selectedSkin_) return;
    selectedSkin_ = skin;
    skins_->Apply(skin);
    settings_.Skin = skin;
    SaveSettings();
    Notify("SelectedSkin");
}

QString MainViewModel::SkinName(Services::AppSkin skin)
{
    return Texts::Current()[QStringLiteral("Skin") + Core::EnumName(skin)];
}

// ---- Panels

void MainViewModel::SetIsToolboxVisible(bool visible)
{
    if (!SetProperty(isToolboxVisible_, visible, "IsToolboxVisible")) return;
    Notify("ShowToolbox");
}

void MainViewModel::SetIsPropertiesVisible(bool visible)
{
    if (!SetProperty(isPropertiesVisible_, visible, "IsPropertiesVisible")) return;
    Notify("ShowProperties");
}

void MainViewModel::SetIsCompact(bool compact)
{
    if (!SetProperty(isCompact_, compact, "IsCompact")) return;
    Notify("ShowToolbox");
    Notify("ShowProperties");
    Notify("ShowPanelEdges");
}

bool MainViewModel::IsCompactSize(bool tablet, double width, double height)
{
    return tablet && (width < 720 || height < 500);
}

// ---- Language

bool MainViewModel::IsSpanish() const
{
    return Texts::Current().Language() == AppLanguage::Spanish;
}

void MainViewModel::UseLanguage(const QString& code)
{
    const AppLanguage language = code == QLatin1String("en") ? AppLanguage::English : AppLanguage::Spanish;
    if (!Texts::Current().Use(language)) return;
    settings_.Language = language;
    SaveSettings();
}

void MainViewModel::OnLanguageChanged()
{
    for (const char* name : {"IsSpanish", "IsEnglish", "WindowTitle", "CursorText"}) Notify(name);
    codePanel_->Recompile();
    properties_->RefreshTexts();
    const Core::ObjectRefs current = selection_;
    OnSelectionChanged(current);
}

// ---- Graphic objects

QSet<QString> MainViewModel::GraphicObjects() const
{
    using Core::WarningCode;
    QSet<QString> names;
    for (const Core::PrintWarning& warning : codePanel_->Warnings()) {
        if (!warning.ObjectName) continue;
        switch (warning.Code) {
        case WarningCode::GraphicImage:
        case WarningCode::GraphicRequested:
        case WarningCode::GraphicRotation:
        case WarningCode::GraphicSystemFont:
        case WarningCode::GraphicNoCommand:
        case WarningCode::GraphicControlCharacters:
        case WarningCode::GraphicTextAbove:
            names.insert(*warning.ObjectName);
            break;
        default:
            break;
        }
    }
    return names;
}

}  // namespace TarelBarcode::UI::ViewModels
