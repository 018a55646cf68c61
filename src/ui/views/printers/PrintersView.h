#pragma once

#include "ui/viewmodels/printers/PrintersViewModel.h"
#include "ui/views/common/ScreenWindow.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QVBoxLayout;

namespace TarelBarcode::UI::Views {

// The printers screen: the profiles on the left, the editor of the selected one on the right,
// the status line with Cancel and Save below.
class PrintersView : public QWidget {
    Q_OBJECT
public:
    explicit PrintersView(ViewModels::PrintersViewModel& model, QWidget* parent = nullptr);

    ViewModels::PrintersViewModel& Model() const { return model_; }

private:
    QWidget* BuildList();
    QWidget* BuildEditor();
    QWidget* BuildFooter();
    void BuildConnectionRows(QVBoxLayout* fields);
    void FillList();

    ViewModels::PrintersViewModel& model_;
    QListWidget* list_ = nullptr;
    QLineEdit* nameBox_ = nullptr;
};

// The desktop host's window around the view: 940 by 560, at least 760 by 460; it closes when the
// view model asks.
class PrintersWindow : public ScreenWindow {
    Q_OBJECT
public:
    explicit PrintersWindow(ViewModels::PrintersViewModel& model, QWidget* owner = nullptr);
    PrintersView& View() const { return static_cast<PrintersView&>(Content()); }
};

}  // namespace TarelBarcode::UI::Views
