#pragma once

#include <QWidget>

namespace TarelBarcode::UI::ViewModels {
class PrintSendViewModel;
}

namespace TarelBarcode::UI::Views {

// The print page's top bar over its send part: the Print button, the busy bar and the status line.
class PrintSendView : public QWidget {
    Q_OBJECT
public:
    explicit PrintSendView(ViewModels::PrintSendViewModel& send, QWidget* parent = nullptr);
};

}  // namespace TarelBarcode::UI::Views
