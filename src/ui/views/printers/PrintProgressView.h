#pragma once

#include "ui/viewmodels/printers/PrintProgressViewModel.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;

namespace TarelBarcode::UI::Views {

class ProgressIcon;

// The live progress panel of the print page: a dimmed layer over the whole page with a card in
// its middle, everything bound to the page's progress model. Made as a child of the page, it
// covers the parent and follows its size, is shown only while the model's IsOpen holds and takes
// every mouse and key event over the page meanwhile. Its colours are fixed and ignore the skin.
class PrintProgressView : public QWidget {
    Q_OBJECT
public:
    explicit PrintProgressView(ViewModels::PrintProgressViewModel& model, QWidget* parent = nullptr);
    ~PrintProgressView() override;

    ViewModels::PrintProgressViewModel& Model() const { return model_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* BuildHeader();
    QWidget* BuildBody();
    QWidget* BuildFooter();
    void FillLog();
    void FollowParent();

    ViewModels::PrintProgressViewModel& model_;
    QWidget* card_ = nullptr;
    // The card's shadow, drawn once for its size: a shadow effect on the card would blur it
    // again at every change inside it, every frame of the spinner and every count.
    QImage shadow_;
    QScrollArea* logScroll_ = nullptr;
    QVBoxLayout* logLines_ = nullptr;
    int shownLines_ = 0;
};

}  // namespace TarelBarcode::UI::Views
