#pragma once

#include <QFrame>

namespace TarelBarcode::UI::ViewModels {
class PrintingViewModel;
}

namespace TarelBarcode::UI::Views {

// The window's job that no page shows: where it stands, its figure with its caveat, its cancel
// and, once it has ended, its close; shown while there is one, wherever the user went.
// Across a bar it is one row that grows a line where its caveat wraps; in a narrow column its
// parts go one under the other.
class LiveJobStrip : public QFrame {
    Q_OBJECT
public:
    enum class Shape { Row, Column };

    explicit LiveJobStrip(ViewModels::PrintingViewModel& printing, Shape shape = Shape::Row, QWidget* parent = nullptr);

private:
    void Follow();

    ViewModels::PrintingViewModel& printing_;
    Shape shape_;
    QWidget* content_ = nullptr;  // bound to the job of the moment
};

}  // namespace TarelBarcode::UI::Views
