#pragma once

#include "ui/viewmodels/labelsetup/LabelPreviewModel.h"

#include <QWidget>

#include <optional>

namespace TarelBarcode::UI::Controls {

// The media beside the label properties, to scale: the page, the labels of the grid with their
// corner radius and screen colour, a letter that shows how the design is turned, and the feed arrow.
class LabelPreview : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    const std::optional<ViewModels::LabelPreviewModel>& Model() const { return model_; }
    void SetModel(std::optional<ViewModels::LabelPreviewModel> model);

    // Draws a model into a painter over a w × h area; nothing below 20 pixels either way.
    static void Draw(QPainter& painter, const ViewModels::LabelPreviewModel& model, double w, double h);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<ViewModels::LabelPreviewModel> model_;
};

}  // namespace TarelBarcode::UI::Controls
