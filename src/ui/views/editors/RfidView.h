#pragma once

#include "ui/viewmodels/editors/RfidEditorViewModel.h"
#include "ui/views/common/ScreenWindow.h"

#include <QWidget>

namespace TarelBarcode::UI::Views {

// The RFID tag editor's screen: the section list at the left, the section's fields in the middle,
// the preview of what will be written at the right and the buttons at the bottom. Every value
// comes from the view model. Tests reach its widgets by their object names.
class RfidView : public QWidget {
    Q_OBJECT
public:
    explicit RfidView(ViewModels::RfidViewModel& model, QWidget* parent = nullptr);

    ViewModels::RfidViewModel& Model() const { return model_; }

private:
    QWidget* BuildLabelPanel();
    QWidget* BuildContentPanel();
    QWidget* BuildSecurityPanel();
    QWidget* BuildSettingsPanel();
    QWidget* BuildPreview();

    ViewModels::RfidViewModel& model_;
};

// The desktop host's window around the view: 1000 by 640 at opening, at least 860 by 500,
// resizable. It closes when the view model asks to.
class RfidWindow : public ScreenWindow {
    Q_OBJECT
public:
    explicit RfidWindow(ViewModels::RfidViewModel& model, QWidget* owner = nullptr);
    RfidView& View() const { return static_cast<RfidView&>(Content()); }
};

}  // namespace TarelBarcode::UI::Views
