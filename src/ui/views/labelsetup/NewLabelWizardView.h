#pragma once

#include "ui/viewmodels/labelsetup/NewLabelWizardViewModel.h"
#include "ui/views/common/ScreenWindow.h"

#include <QWidget>

namespace TarelBarcode::UI::Views {

// The paper of the new-label wizard's sketch, with "ABC" turned as the label will be.
class LabelSketch : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void Set(double paperWidth, double paperHeight, bool rotated);
    QRectF PaperRect() const;
    bool IsRotated() const { return rotated_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double width_ = 0, height_ = 0;
    bool rotated_ = false;
};

// The new-label wizard's screen: header with the step counter, the five step panels, the sketch
// on the right and Cancel / Back / Next / Finish below.
class NewLabelView : public QWidget {
    Q_OBJECT
public:
    explicit NewLabelView(ViewModels::NewLabelWizardViewModel& model, QWidget* parent = nullptr);

    ViewModels::NewLabelWizardViewModel& Model() const { return model_; }

private:
    QWidget* BuildPrinterStep();
    QWidget* BuildPaperStep();
    QWidget* BuildOrientationStep();
    QWidget* BuildSizeStep();
    QWidget* BuildSummaryStep();

    ViewModels::NewLabelWizardViewModel& model_;
};

// The desktop host's modal window around the view: 760 by 540, fixed.
class NewLabelWindow : public ScreenWindow {
    Q_OBJECT
public:
    explicit NewLabelWindow(ViewModels::NewLabelWizardViewModel& model, QWidget* owner = nullptr);
    NewLabelView& View() const { return static_cast<NewLabelView&>(Content()); }
};

}  // namespace TarelBarcode::UI::Views
