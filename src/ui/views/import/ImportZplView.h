#pragma once

#include "ui/viewmodels/import/ImportZplViewModel.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace TarelBarcode::UI::Controls {
class PrintPreview;
}

namespace TarelBarcode::UI::Views {

// The printer-code import dialog's screen: the code with its resolution on one side, the status,
// the preview and the import notes on the other (below it when the view is narrow).
class ImportZplView : public QWidget {
    Q_OBJECT
public:
    static constexpr int NarrowBelow = 720;

    explicit ImportZplView(ViewModels::ImportZplViewModel& model, QWidget* parent = nullptr);

    ViewModels::ImportZplViewModel& Model() const { return model_; }
    bool IsNarrow() const { return narrow_; }
    void Arrange(bool narrow);

    // Reached by name in tests.
    QPlainTextEdit* CodeBox = nullptr;
    QComboBox* DpiList = nullptr;
    QFrame* StatusBox = nullptr;
    QLabel* StatusText = nullptr;
    Controls::PrintPreview* Preview = nullptr;
    QLabel* EmptyPreview = nullptr;
    QWidget* NotesPane = nullptr;
    QListWidget* NotesList = nullptr;
    QPushButton* ImportButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QWidget* CodePane = nullptr;
    QWidget* PreviewPane = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildCodePane();
    QWidget* BuildPreviewPane();

    ViewModels::ImportZplViewModel& model_;
    QGridLayout* split_ = nullptr;
    bool narrow_ = false;
};

// The desktop host's window: 1180 by 720, at least 820 by 480; it closes when the view model asks.
class ImportZplWindow : public QDialog {
    Q_OBJECT
public:
    ImportZplWindow(ViewModels::ImportZplViewModel& model, QWidget* owner = nullptr);
    ImportZplView& View() const { return *view_; }

private:
    ImportZplView* view_;
};

}  // namespace TarelBarcode::UI::Views
