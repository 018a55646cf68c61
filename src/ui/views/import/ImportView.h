#pragma once

#include "ui/viewmodels/import/ImportViewModel.h"
#include "ui/views/common/ScreenWindow.h"

#include <QWidget>

class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace TarelBarcode::UI::Controls {
class PrintPreview;
}

namespace TarelBarcode::UI::Views {

// The printer-code import dialog's screen: the code with its resolution on one side, the status,
// the preview and the import notes on the other (below it when the view is narrow).
class ImportView : public QWidget {
    Q_OBJECT
public:
    static constexpr int NarrowBelow = 720;

    explicit ImportView(ViewModels::ImportViewModel& model, QWidget* parent = nullptr);

    ViewModels::ImportViewModel& Model() const { return model_; }
    bool IsNarrow() const { return narrow_; }
    void Arrange(bool narrow);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildCodePane();
    QWidget* BuildPreviewPane();

    ViewModels::ImportViewModel& model_;
    QPlainTextEdit* codeBox_ = nullptr;
    QComboBox* dpiList_ = nullptr;
    QWidget* previewPane_ = nullptr;
    QGridLayout* split_ = nullptr;
    bool narrow_ = false;
};

// The desktop host's window: 1180 by 720, at least 820 by 480; it closes when the view model asks.
class ImportWindow : public ScreenWindow {
    Q_OBJECT
public:
    explicit ImportWindow(ViewModels::ImportViewModel& model, QWidget* owner = nullptr);
    ImportView& View() const { return static_cast<ImportView&>(Content()); }
};

}  // namespace TarelBarcode::UI::Views
