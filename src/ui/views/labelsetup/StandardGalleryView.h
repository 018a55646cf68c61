#pragma once

#include "ui/viewmodels/labelsetup/StandardGalleryViewModel.h"
#include "ui/views/common/ScreenWindow.h"

#include <QWidget>

class QListWidget;

namespace TarelBarcode::UI::Views {

// The gallery of standard labels: categories, sizes, and the chosen size's preview and measures,
// above a footer with the note, Cancel and Create.
class StandardGalleryView : public QWidget {
    Q_OBJECT
public:
    explicit StandardGalleryView(ViewModels::StandardGalleryViewModel& model, QWidget* parent = nullptr);

    ViewModels::StandardGalleryViewModel& Model() const { return model_; }

private:
    QListWidget* sizes_ = nullptr;
    void ShowItems();
    QWidget* BuildDetails();

    ViewModels::StandardGalleryViewModel& model_;
};

// The desktop host's window around the gallery: 1100 by 700, at least 860 by 520.
class StandardGalleryWindow : public ScreenWindow {
    Q_OBJECT
public:
    explicit StandardGalleryWindow(ViewModels::StandardGalleryViewModel& model, QWidget* owner = nullptr);
    StandardGalleryView& View() const { return static_cast<StandardGalleryView&>(Content()); }
};

}  // namespace TarelBarcode::UI::Views
