#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace TarelBarcode::UI::ViewModels {
class SplashViewModel;
}

namespace TarelBarcode::UI::Views {

// The start-up splash: the product's animated mark, title, version and maker, the running step
// and its progress. Its colours are its own, not the skin's. A click or Escape asks to dismiss it
// once CanDismiss is set; nothing else does.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(ViewModels::SplashViewModel& model, QWidget* parent = nullptr);

    bool CanDismiss() const { return canDismiss_; }
    void SetCanDismiss(bool value) { canDismiss_ = value; }
    QString StepText() const;

signals:
    void DismissRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Refresh();

    ViewModels::SplashViewModel& model_;
    bool canDismiss_ = false;
    QWidget* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* company_ = nullptr;
    QLabel* step_ = nullptr;
    QLabel* percent_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QElapsedTimer clock_;
    QTimer frames_;
};

}  // namespace TarelBarcode::UI::Views
