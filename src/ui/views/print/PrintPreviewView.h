#pragma once

#include <QTabWidget>

namespace TarelBarcode::UI::ViewModels {
class IPrintResults;
class PrintPreviewViewModel;
}  // namespace TarelBarcode::UI::ViewModels

namespace TarelBarcode::UI::Views {

// The print page's preview part: one label with its navigation, the strip of pages as they leave
// the printer and the page's printer code, in tabs, with the zoom group over the tab strip.
class PrintPreviewView : public QTabWidget {
    Q_OBJECT
public:
    PrintPreviewView(ViewModels::PrintPreviewViewModel& preview, const ViewModels::IPrintResults& page,
                     QWidget* parent = nullptr);
};

}  // namespace TarelBarcode::UI::Views
