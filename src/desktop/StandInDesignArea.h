#pragma once

#include <QWidget>

class QListWidget;

namespace TarelBarcode::UI::ViewModels {
class MainViewModel;
}

namespace TarelBarcode::Desktop {

// Holds the design area's place until the design surface is wired into the main view: the
// label's objects in a list, and Delete removes the selected one through the view model.
class StandInDesignArea : public QWidget {
    Q_OBJECT
public:
    explicit StandInDesignArea(UI::ViewModels::MainViewModel& model);

private:
    void Fill();

    UI::ViewModels::MainViewModel& model_;
    QListWidget* list_;
};

}  // namespace TarelBarcode::Desktop
