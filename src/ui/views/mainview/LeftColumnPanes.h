#pragma once

#include <QWidget>

class QVBoxLayout;

namespace TarelBarcode::UI::ViewModels {
class EditingViewModel;
class VariablesPanelViewModel;
}  // namespace TarelBarcode::UI::ViewModels

// The panes of the main view's left column, each a view over the one part it shows.
namespace TarelBarcode::UI::Views {

// The drawing tools, three to a row; the active one is marked.
class ToolPaletteView : public QWidget {
    Q_OBJECT
public:
    explicit ToolPaletteView(ViewModels::EditingViewModel& editing, QWidget* parent = nullptr);

private:
    ViewModels::EditingViewModel& editing_;
};

// One button per kind of variable; each opens the editor on a new variable of its kind.
class NewVariablesView : public QWidget {
    Q_OBJECT
public:
    explicit NewVariablesView(ViewModels::VariablesPanelViewModel& panel, QWidget* parent = nullptr);

private:
    ViewModels::VariablesPanelViewModel& panel_;
};

// The label's variables, a row each with insert, edit and delete; a hint while there are none.
class VariablesListView : public QWidget {
    Q_OBJECT
public:
    explicit VariablesListView(ViewModels::VariablesPanelViewModel& panel, QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;

private:
    void Fill();

    ViewModels::VariablesPanelViewModel& panel_;
    QVBoxLayout* rows_ = nullptr;
};

}  // namespace TarelBarcode::UI::Views
