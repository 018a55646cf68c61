#pragma once

#include "ui/viewmodels/data/DataViewerViewModel.h"
#include "ui/views/common/ScreenWindow.h"

#include <QWidget>

namespace TarelBarcode::UI::Views {

// The read-only data viewer: search and reload above, the rows in 150 px columns, the status below.
class DataViewerView : public QWidget {
    Q_OBJECT
public:
    explicit DataViewerView(ViewModels::DataViewerViewModel& model, QWidget* parent = nullptr);

signals:
    // The close button: the host closes whatever holds the view.
    void CloseRequested();

private:
    ViewModels::DataViewerViewModel& model_;
};

// The desktop host's window around the viewer: 980 by 600, at least 560 by 360.
class DataViewerWindow : public ScreenWindow {
    Q_OBJECT
public:
    explicit DataViewerWindow(ViewModels::DataViewerViewModel& model, QWidget* owner = nullptr);
    DataViewerView& View() const { return static_cast<DataViewerView&>(Content()); }
};

}  // namespace TarelBarcode::UI::Views
