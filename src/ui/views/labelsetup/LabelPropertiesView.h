#pragma once

#include "ui/viewmodels/labelsetup/LabelPropertiesViewModel.h"
#include "ui/views/common/ScreenWindow.h"

#include <QWidget>

namespace TarelBarcode::UI::Views {

// The label properties screen: the section list on the left, the section's panel in the middle,
// the shape preview on the right, Cancel and OK below.
class LabelPropertiesView : public QWidget {
    Q_OBJECT
public:
    explicit LabelPropertiesView(ViewModels::LabelPropertiesViewModel& model, QWidget* parent = nullptr);

    ViewModels::LabelPropertiesViewModel& Model() const { return model_; }

private:
    QWidget* BuildPrinterPanel();
    QWidget* BuildDimensionsPanel();
    QWidget* BuildPaperPanel();
    QWidget* BuildFormatsPanel();
    QWidget* BuildStylePanel();
    QWidget* BuildInfoPanel();

    ViewModels::LabelPropertiesViewModel& model_;
};

// The desktop host's window around the view: 900 by 580, at least 760 by 500.
class LabelPropertiesWindow : public ScreenWindow {
    Q_OBJECT
public:
    explicit LabelPropertiesWindow(ViewModels::LabelPropertiesViewModel& model, QWidget* owner = nullptr);
    LabelPropertiesView& View() const { return static_cast<LabelPropertiesView&>(Content()); }
};

}  // namespace TarelBarcode::UI::Views
