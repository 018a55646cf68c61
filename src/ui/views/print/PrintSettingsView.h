#pragma once

#include <QScrollArea>

namespace TarelBarcode::UI::ViewModels {
class PrintViewModel;
}

namespace TarelBarcode::UI::Views {

// The print page's settings part, the top of its left column: printer, job settings and roll.
class PrintSettingsView : public QScrollArea {
    Q_OBJECT
public:
    explicit PrintSettingsView(ViewModels::PrintViewModel& vm, QWidget* parent = nullptr);

private:
    QWidget* BuildRollSettings(ViewModels::PrintViewModel& vm);
};

}  // namespace TarelBarcode::UI::Views
