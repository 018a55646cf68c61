#pragma once

#include <QWidget>

namespace TarelBarcode::UI::ViewModels {
class PrintViewModel;
}

namespace TarelBarcode::UI::Views {

// The print page's top bar over its send part: the Print button, the busy bar and the status line.
class PrintSendView : public QWidget {
    Q_OBJECT
public:
    explicit PrintSendView(ViewModels::PrintViewModel& vm, QWidget* parent = nullptr);
};

}  // namespace TarelBarcode::UI::Views
