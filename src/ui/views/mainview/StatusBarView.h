#pragma once

#include <QFrame>

namespace TarelBarcode::UI::ViewModels {
class DataSourceViewModel;
class DocumentController;
class ICodePanel;
class PrintingViewModel;
class VariablesPanelViewModel;
class ViewOptionsViewModel;
}  // namespace TarelBarcode::UI::ViewModels

namespace TarelBarcode::UI::Views {

// The parts whose facts the status bar shows.
struct StatusBarParts {
    ViewModels::PrintingViewModel& Printing;
    ViewModels::ViewOptionsViewModel& ViewOptions;
    ViewModels::DataSourceViewModel& DataSource;
    ViewModels::VariablesPanelViewModel& Variables;
    ViewModels::DocumentController& Label;
    ViewModels::ICodePanel& CodePanel;
};

// The bar under the main view: the printer chooser, the label's facts (language, resolution, size,
// data source, RFID, cursor, selection) and the zoom, with the live job's strip over them.
class StatusBarView : public QFrame {
    Q_OBJECT
public:
    explicit StatusBarView(StatusBarParts parts, QWidget* parent = nullptr);

    // The height of the bar's line; a job's strip adds its own over it.
    void SetLineHeight(int height);

private:
    QWidget* BuildPrinterChooser();
    QWidget* BuildFacts();
    QWidget* BuildZoom();

    StatusBarParts parts_;
    QFrame* line_ = nullptr;
};

}  // namespace TarelBarcode::UI::Views
