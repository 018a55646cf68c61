#pragma once

#include <QFrame>

namespace TarelBarcode::UI::ViewModels {
class PrintingViewModel;
}

namespace TarelBarcode::UI::Views {

// The job a left print page is still sending: where it stands and its cancel, shown while there
// is one, wherever the user went.
class LiveJobStrip : public QFrame {
    Q_OBJECT
public:
    explicit LiveJobStrip(ViewModels::PrintingViewModel& printing, QWidget* parent = nullptr);

private:
    void Follow();

    ViewModels::PrintingViewModel& printing_;
    QWidget* content_ = nullptr;  // bound to the job of the moment
};

}  // namespace TarelBarcode::UI::Views
