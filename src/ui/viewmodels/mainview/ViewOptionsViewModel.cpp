#include "ui/viewmodels/mainview/ViewOptionsViewModel.h"

#include "core/model/LabelDocument.h"
#include "ui/localization/Texts.h"
#include "ui/services/AppSettings.h"
#include "ui/services/AppSettingsStore.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/Rounding.h"
#include "ui/viewmodels/mainview/DocumentController.h"
#include "ui/viewmodels/mainview/Panels.h"

#include <QLocale>

#include <cmath>

namespace TarelBarcode::UI::ViewModels {

using Core::Decimal;
using Core::LengthUnit;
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
    return Localization::TrimmedNumber(value, 3, culture);
}

}  // namespace

ViewOptionsViewModel::ViewOptionsViewModel(DocumentController& label, ICodePanel& codePanel,
                                           IPropertiesPanel& properties, Services::AppSettings& settings,
                                           std::optional<QString> settingsPath, QObject* parent)
    : ObservableObject(parent),
      label_(label),
      codePanel_(codePanel),
      properties_(properties),
      settings_(settings),
      settingsPath_(std::move(settingsPath))
{
    connect(&label_, &DocumentController::DocumentChanged, this, [this] {
        NotifyLabelSize();
        NotifyView();
    });
    // A change may be the label's size or its printer's resolution as well as its grid.
    connect(&label_, &DocumentController::ContentChanged, this, [this] {
        NotifyLabelSize();
        NotifyGrid();
    });
    codePanel_.OnWarningsChanged([this] { Notify(&ViewOptionsViewModel::GraphicObjectsChanged); });
    connect(&Texts::Current(), &Texts::LanguageChanged, this,
            [this] { Notify(&ViewOptionsViewModel::CursorTextChanged); });
}

void ViewOptionsViewModel::SaveSettings()
{
    Services::AppSettingsStore::Save(settings_, settingsPath_);
}

// ---- Zoom

void ViewOptionsViewModel::SetZoom(double zoom)
{
    if (zoom == zoom_ || (std::isnan(zoom) && std::isnan(zoom_))) return;
    zoom_ = zoom;
    Notify(&ViewOptionsViewModel::ZoomChanged);
    Notify(&ViewOptionsViewModel::ZoomPercentTextChanged);
    Notify(&ViewOptionsViewModel::ZoomEntryChanged);
}

QString ViewOptionsViewModel::ZoomPercentText() const
{
    return ProcessCulture().toString(std::round(zoom_ * 100.0), 'f', 0) + QLatin1Char('%');
}

void ViewOptionsViewModel::SetZoomEntry(const QString& text)
{
    QString cleaned = text;
    cleaned.remove(QLatin1Char('%'));
    cleaned = cleaned.trimmed();
    bool ok = false;
    // The invariant reading: "." as decimal point, no thousands separators.
    const double value = cleaned.contains(QLatin1Char(',')) ? 0.0 : QLocale::c().toDouble(cleaned, &ok);
    if (ok && value > 0) SetZoom(std::clamp(value / 100.0, 0.25, 8.0));
    Notify(&ViewOptionsViewModel::ZoomEntryChanged);
}

QStringList ViewOptionsViewModel::ZoomPresets() const
{
    return {"25%", "50%", "75%", "100%", "150%", "200%", "300%", "400%", "600%", "800%"};
}

// ---- Cursor, units and sizes

void ViewOptionsViewModel::SetCursorPosition(std::optional<QPointF> position)
{
    if (position == cursorPosition_) return;
    cursorPosition_ = position;
    Notify(&ViewOptionsViewModel::CursorTextChanged);
}

LengthUnit ViewOptionsViewModel::DisplayUnit() const
{
    const LengthUnit unit = label_.Document().Setup.DisplayUnit;
    return unit == LengthUnit::Centimeter || unit == LengthUnit::Inch ? unit : LengthUnit::Millimeter;
}

QString ViewOptionsViewModel::UnitSuffix() const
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

QString ViewOptionsViewModel::FormatLength(double micrometres) const
{
    const double value = Core::UnitConverter::ToUnit(NearestInt32(micrometres), DisplayUnit(), 203);
    const int decimals = DisplayUnit() == LengthUnit::Inch ? 3 : 2;
    return ProcessCulture().toString(value, 'f', decimals) + QLatin1Char(' ') + UnitSuffix();
}

QString ViewOptionsViewModel::CursorText() const
{
    if (!cursorPosition_) return QString();
    const int32_t x = NearestInt32(cursorPosition_->x());
    const int32_t y = NearestInt32(cursorPosition_->y());
    const int32_t dpi = label_.Document().Printer.Dpi;
    return Texts::Current().Format("StatusCursor", FormatLength(x), Core::UnitConverter::ToDots(x, dpi),
                                   FormatLength(y), Core::UnitConverter::ToDots(y, dpi));
}

QString ViewOptionsViewModel::LabelSizeText() const
{
    const QLocale culture = ProcessCulture();
    const auto inUnit = [&](int32_t micrometres) {
        return UpToThreeDecimals(Core::UnitConverter::ToUnit(micrometres, DisplayUnit(), 203), culture);
    };
    return inUnit(label_.Document().Setup.Width) + QStringLiteral(" \u00D7 ") + inUnit(label_.Document().Setup.Height)
        + QLatin1Char(' ') + UnitSuffix();
}

QString ViewOptionsViewModel::DpiText() const
{
    return QString::number(label_.Document().Printer.Dpi) + QStringLiteral(" dpi");
}

void ViewOptionsViewModel::SetDisplayUnit(LengthUnit unit)
{
    if (unit == label_.Document().Setup.DisplayUnit) return;
    label_.Document().Setup.DisplayUnit = unit;
    settings_.Unit = unit;
    SaveSettings();
    label_.Commit(std::nullopt, true);
    properties_.Show(label_.Document(), label_.Selection());
    Notify(&ViewOptionsViewModel::LabelSizeTextChanged);
    Notify(&ViewOptionsViewModel::UnitSuffixChanged);
}

// ---- Grid

Decimal ViewOptionsViewModel::GridSizeX() const
{
    return MillimetresOf(label_.Document().Style.GridSpacing);
}

Decimal ViewOptionsViewModel::GridSizeY() const
{
    return MillimetresOf(label_.Document().Style.GridSpacingY.value_or(label_.Document().Style.GridSpacing));
}

Decimal ViewOptionsViewModel::GridOffsetX() const
{
    return MillimetresOf(label_.Document().Style.GridOffsetX);
}

Decimal ViewOptionsViewModel::GridOffsetY() const
{
    return MillimetresOf(label_.Document().Style.GridOffsetY);
}

void ViewOptionsViewModel::SetGrid(std::optional<Decimal> millimetres, const Decimal& minimum,
                                   const std::function<void(int32_t)>& store)
{
    if (!millimetres) return;
    const Decimal value = std::max(*millimetres, minimum);
    store(NearestInt32(value * Decimal(1000)));
    label_.Commit(QStringLiteral("grid"), true);
    NotifyGrid();
}

namespace {

Decimal Quarter()
{
    return *Decimal::FromParts(false, 25, 2);
}

}  // namespace

void ViewOptionsViewModel::SetGridSizeX(std::optional<Decimal> millimetres)
{
    SetGrid(millimetres, Quarter(), [this](int32_t v) { label_.Document().Style.GridSpacing = v; });
}

void ViewOptionsViewModel::SetGridSizeY(std::optional<Decimal> millimetres)
{
    SetGrid(millimetres, Quarter(), [this](int32_t v) { label_.Document().Style.GridSpacingY = v; });
}

void ViewOptionsViewModel::SetGridOffsetX(std::optional<Decimal> millimetres)
{
    SetGrid(millimetres, Decimal(0), [this](int32_t v) { label_.Document().Style.GridOffsetX = v; });
}

void ViewOptionsViewModel::SetGridOffsetY(std::optional<Decimal> millimetres)
{
    SetGrid(millimetres, Decimal(0), [this](int32_t v) { label_.Document().Style.GridOffsetY = v; });
}

void ViewOptionsViewModel::NotifyGrid()
{
    for (auto changed : {&ViewOptionsViewModel::GridSizeXChanged, &ViewOptionsViewModel::GridSizeYChanged,
                         &ViewOptionsViewModel::GridOffsetXChanged, &ViewOptionsViewModel::GridOffsetYChanged})
        Notify(changed);
}

void ViewOptionsViewModel::NotifyLabelSize()
{
    Notify(&ViewOptionsViewModel::LabelSizeTextChanged);
    Notify(&ViewOptionsViewModel::DpiTextChanged);
}

void ViewOptionsViewModel::NotifyView()
{
    Notify(&ViewOptionsViewModel::GraphicObjectsChanged);
    NotifyGrid();
}

// ---- Settings-backed options

Core::SnapMode ViewOptionsViewModel::SnapMode() const
{
    return settings_.ViewSnap;
}

int ViewOptionsViewModel::ViewRotation() const
{
    return settings_.ViewRotation;
}

bool ViewOptionsViewModel::ShowObjectNames() const
{
    return settings_.ViewShowNames;
}

bool ViewOptionsViewModel::ShowPrinterElements() const
{
    return settings_.ViewShowPrinterElements;
}

bool ViewOptionsViewModel::ShowDataSources() const
{
    return settings_.ViewShowDataSources;
}

void ViewOptionsViewModel::SetSnapMode(Core::SnapMode mode)
{
    if (mode == settings_.ViewSnap) return;
    settings_.ViewSnap = mode;
    SaveSettings();
    for (auto changed : {&ViewOptionsViewModel::SnapModeChanged, &ViewOptionsViewModel::SnapToObjectsChanged,
                         &ViewOptionsViewModel::SnapToGridChanged, &ViewOptionsViewModel::SnapNoneChanged})
        Notify(changed);
}

void ViewOptionsViewModel::SetViewRotation(int quarterTurns)
{
    const int normalised = ((quarterTurns % 4) + 4) % 4;
    if (normalised == settings_.ViewRotation) return;
    settings_.ViewRotation = normalised;
    SaveSettings();
    Notify(&ViewOptionsViewModel::ViewRotationChanged);
}

void ViewOptionsViewModel::SetShowObjectNames(bool show)
{
    if (show == settings_.ViewShowNames) return;
    settings_.ViewShowNames = show;
    SaveSettings();
    Notify(&ViewOptionsViewModel::ShowObjectNamesChanged);
}

void ViewOptionsViewModel::SetShowPrinterElements(bool show)
{
    if (show == settings_.ViewShowPrinterElements) return;
    settings_.ViewShowPrinterElements = show;
    SaveSettings();
    Notify(&ViewOptionsViewModel::ShowPrinterElementsChanged);
}

void ViewOptionsViewModel::SetShowDataSources(bool show)
{
    if (show == settings_.ViewShowDataSources) return;
    settings_.ViewShowDataSources = show;
    SaveSettings();
    Notify(&ViewOptionsViewModel::ShowDataSourcesChanged);
}

// ---- Graphic objects

QSet<QString> ViewOptionsViewModel::GraphicObjects() const
{
    using Core::WarningCode;
    QSet<QString> names;
    for (const Core::PrintWarning& warning : codePanel_.Warnings()) {
        if (!warning.ObjectName) continue;
        switch (warning.Code) {
        case WarningCode::GraphicImage:
        case WarningCode::GraphicRequested:
        case WarningCode::GraphicRotation:
        case WarningCode::GraphicSystemFont:
        case WarningCode::GraphicNoCommand:
        case WarningCode::GraphicControlCharacters:
        case WarningCode::GraphicTextAbove:
        case WarningCode::GraphicRightToLeft:
            names.insert(*warning.ObjectName);
            break;
        default:
            break;
        }
    }
    return names;
}

// ---- Commands

Command* ViewOptionsViewModel::FitCommand()
{
    return LazyCommand(fitCommand_, this, [this] { Fit(); });
}

Command* ViewOptionsViewModel::ZoomInCommand()
{
    return LazyCommand(zoomInCommand_, this, [this] { ZoomIn(); });
}

Command* ViewOptionsViewModel::ZoomOutCommand()
{
    return LazyCommand(zoomOutCommand_, this, [this] { ZoomOut(); });
}

Command* ViewOptionsViewModel::ZoomToObjectsCommand()
{
    return LazyCommand(zoomToObjectsCommand_, this, [this] { ZoomToObjects(); });
}

Command* ViewOptionsViewModel::RotateViewCommand()
{
    return LazyCommand(rotateViewCommand_, this, [this] { RotateView(); });
}

}  // namespace TarelBarcode::UI::ViewModels
