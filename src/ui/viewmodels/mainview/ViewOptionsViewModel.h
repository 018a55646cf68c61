#pragma once

#include "core/editing/Snapping.h"
#include "core/model/Units.h"
#include "core/values/Decimal.h"
#include "ui/viewmodels/common/ObservableObject.h"

#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace TarelBarcode::UI::Services {
struct AppSettings;
}

namespace TarelBarcode::UI::ViewModels {

class Command;
class DocumentController;
class ICodePanel;
class IPropertiesPanel;

// How the design area shows the open label: zoom, grid, snapping, rotation, what is drawn, and
// the status bar's cursor, size and unit texts. The settings-backed options are saved as they
// change. The label, both panels and the settings must outlive it.
class ViewOptionsViewModel : public ObservableObject {
    Q_OBJECT

public:
    // The settings are saved to the file at the path; none: the settings store's default file.
    ViewOptionsViewModel(DocumentController& label, ICodePanel& codePanel, IPropertiesPanel& properties,
                         Services::AppSettings& settings, std::optional<QString> settingsPath,
                         QObject* parent = nullptr);

    double Zoom() const { return zoom_; }
    void SetZoom(double zoom);
    QString ZoomPercentText() const;
    QString ZoomEntry() const { return ZoomPercentText(); }
    // A typed zoom in percent; the box always shows the current zoom again.
    void SetZoomEntry(const QString& text);
    QStringList ZoomPresets() const;
    const std::optional<QPointF>& CursorPosition() const { return cursorPosition_; }
    void SetCursorPosition(std::optional<QPointF> position);
    QString CursorText() const;
    bool ShowGrid() const { return showGrid_; }
    void SetShowGrid(bool show) { SetProperty(showGrid_, show, &ViewOptionsViewModel::ShowGridChanged); }
    // Millimetres, exact.
    Core::Decimal GridSizeX() const;
    Core::Decimal GridSizeY() const;
    Core::Decimal GridOffsetX() const;
    Core::Decimal GridOffsetY() const;
    // None (an emptied box) changes nothing.
    void SetGridSizeX(std::optional<Core::Decimal> millimetres);
    void SetGridSizeY(std::optional<Core::Decimal> millimetres);
    void SetGridOffsetX(std::optional<Core::Decimal> millimetres);
    void SetGridOffsetY(std::optional<Core::Decimal> millimetres);
    Core::SnapMode SnapMode() const;
    void SetSnapMode(Core::SnapMode mode);
    bool SnapToObjects() const { return SnapMode() == Core::SnapMode::Objects; }
    bool SnapToGrid() const { return SnapMode() == Core::SnapMode::Grid; }
    bool SnapNone() const { return SnapMode() == Core::SnapMode::None; }
    void SetSnapToObjects(bool on)
    {
        if (on) SetSnapMode(Core::SnapMode::Objects);
    }
    void SetSnapToGrid(bool on)
    {
        if (on) SetSnapMode(Core::SnapMode::Grid);
    }
    void SetSnapNone(bool on)
    {
        if (on) SetSnapMode(Core::SnapMode::None);
    }
    int ViewRotation() const;
    // Any value is brought into 0..3 quarter turns.
    void SetViewRotation(int quarterTurns);
    bool ShowObjectNames() const;
    void SetShowObjectNames(bool show);
    bool ShowPrinterElements() const;
    void SetShowPrinterElements(bool show);
    bool ShowDataSources() const;
    void SetShowDataSources(bool show);
    // Millimetres, centimetres or inches; points and dots show as millimetres.
    Core::LengthUnit DisplayUnit() const;
    QString UnitSuffix() const;
    // In the display unit with the process's culture: "12.50 mm", "0.492 in".
    QString FormatLength(double micrometres) const;
    QString LabelSizeText() const;
    QString DpiText() const;
    // The ruler unit menu: an undoable change of the document.
    void SetDisplayUnit(Core::LengthUnit unit);
    // The names of the objects that the last compile prints as graphics.
    QSet<QString> GraphicObjects() const;
    void Fit() { emit FitRequested(); }
    void ZoomIn() { emit ZoomRequested(1.25); }
    void ZoomOut() { emit ZoomRequested(0.8); }
    void ZoomToObjects() { emit ZoomToObjectsRequested(); }
    void RotateView() { SetViewRotation(ViewRotation() + 1); }

    Command* FitCommand();
    Command* ZoomInCommand();
    Command* ZoomOutCommand();
    Command* ZoomToObjectsCommand();
    Command* RotateViewCommand();

signals:
    void CursorTextChanged();
    void DpiTextChanged();
    void GraphicObjectsChanged();
    void GridOffsetXChanged();
    void GridOffsetYChanged();
    void GridSizeXChanged();
    void GridSizeYChanged();
    void LabelSizeTextChanged();
    void ShowDataSourcesChanged();
    void ShowGridChanged();
    void ShowObjectNamesChanged();
    void ShowPrinterElementsChanged();
    void SnapModeChanged();
    void SnapNoneChanged();
    void SnapToGridChanged();
    void SnapToObjectsChanged();
    void UnitSuffixChanged();
    void ViewRotationChanged();
    void ZoomChanged();
    void ZoomEntryChanged();
    void ZoomPercentTextChanged();
    void FitRequested();
    void ZoomRequested(double factor);
    void ZoomToObjectsRequested();

private:
    void NotifyGrid();
    void NotifyView();
    void NotifyLabelSize();
    void SaveSettings();
    void SetGrid(std::optional<Core::Decimal> millimetres, const Core::Decimal& minimum,
                 const std::function<void(int32_t)>& store);

    DocumentController& label_;
    ICodePanel& codePanel_;
    IPropertiesPanel& properties_;
    Services::AppSettings& settings_;
    std::optional<QString> settingsPath_;
    double zoom_ = 1.5;
    std::optional<QPointF> cursorPosition_;
    bool showGrid_ = true;

    Command* fitCommand_ = nullptr;
    Command* zoomInCommand_ = nullptr;
    Command* zoomOutCommand_ = nullptr;
    Command* zoomToObjectsCommand_ = nullptr;
    Command* rotateViewCommand_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
