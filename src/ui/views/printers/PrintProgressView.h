#pragma once

#include "ui/viewmodels/printers/PrintProgressViewModel.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace TarelBarcode::UI::Views {

class ProgressIcon;

// The live progress panel of the print page: a dimmed layer over the whole page with a card in
// its middle, everything bound to the page's progress model. Made as a child of the page, it
// covers the parent and follows its size, is shown only while the model's IsOpen holds and takes
// every mouse and key event over the page meanwhile: Tab goes round its buttons, Enter presses the
// one with the keys or Close, Escape closes it once the job has ended and never reaches the page,
// and each button has an Alt key of its own, over the page's. Its colours are fixed and ignore the skin.
// Made once, it can be bound to the next job's model: styling and laying out the card costs more
// than a short job's whole stay on the window's thread.
class PrintProgressView : public QWidget {
    Q_OBJECT
public:
    explicit PrintProgressView(ViewModels::PrintProgressViewModel& model, QWidget* parent = nullptr);
    ~PrintProgressView() override;

    // Shows the model from now on, the one before let go; with none the panel stays hidden.
    void SetModel(ViewModels::PrintProgressViewModel* model);
    ViewModels::PrintProgressViewModel* Model() const { return model_; }
    // Takes the picture of the page beneath again, for a page that changed while the panel shows.
    void RetakeBeneath();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* BuildHeader();
    QWidget* BuildBody();
    QWidget* BuildFooter();
    void FillLog();
    void FollowParent();
    void TakeBeneath();
    // The card's buttons that show now, in their order.
    QList<QPushButton*> ShownButtons() const;
    // Once the job has ended the keys go to Close, so Enter closes the panel.
    void FocusClose();

    // How each part follows a model, given the object its bindings live by.
    using Binding = std::function<void(ViewModels::PrintProgressViewModel&, QObject*)>;

    QPointer<ViewModels::PrintProgressViewModel> model_;
    std::vector<Binding> bindings_;
    QObject* bound_ = nullptr;  // holds the bindings to the model of the moment
    QWidget* card_ = nullptr;
    // The card's shadow, drawn once for its size: a shadow effect on the card would blur it
    // again at every change inside it, every frame of the spinner and every count.
    QImage shadow_;
    // The page beneath as it was when the panel opened: the layer paints it itself, dimmed, so a
    // change on the card never repaints the page and its rows beneath.
    QPixmap beneath_;
    QScrollArea* logScroll_ = nullptr;
    QVBoxLayout* logLines_ = nullptr;
    int shownLines_ = 0;
};

}  // namespace TarelBarcode::UI::Views
