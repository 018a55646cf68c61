#pragma once

#include <QTabWidget>

namespace TarelBarcode::UI::ViewModels {
class PrintViewModel;
}

namespace TarelBarcode::UI::Views {

// The print page's preview part: one label with its navigation, the strip of pages as they leave
// the printer and the printer code, in tabs, with the zoom group over the tab strip.
class PrintPreviewView : public QTabWidget {
    Q_OBJECT
public:
    explicit PrintPreviewView(ViewModels::PrintViewModel& vm, QWidget* parent = nullptr);
};

}  // namespace TarelBarcode::UI::Views
