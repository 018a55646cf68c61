#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QKeyEvent;
class QToolButton;

#include <functional>

namespace TarelBarcode::UI::Views {

class DialogLayer;

// The frame around one dialog on the layer: a dark title bar with a back arrow and the title,
// the content below. A card (questions, messages) is a centred box at most 460 wide; a screen
// fills the layer.
class DialogFrame : public QFrame {
    Q_OBJECT
public:
    static constexpr int CardMaxWidth = 460;
    static constexpr int CardMargin = 16;

    DialogFrame(QWidget* content, const QString& title, bool card);

    bool IsCard() const { return card_; }
    bool IsClosed() const { return closed_; }

    // Takes the frame off its layer and announces Closed, after the current event is handled.
    // Closing again does nothing.
    void Close();

signals:
    void Closed();

protected:
    // No key reaches the view below; Escape unused by the content closes a screen, like the back
    // arrow, and a question keeps it.
    void keyPressEvent(QKeyEvent* event) override;
    // Tab goes round the frame: the view the layer covers has no stops meanwhile.
    bool focusNextPrevChild(bool next) override;

private:
    QToolButton* back_ = nullptr;
    bool card_;
    bool closed_ = false;
};

// The layer over the whole main view that holds the single view's dialogs, newest on top. It is
// visible, and dims the view below, exactly while it holds a frame.
class DialogLayer : public QWidget {
    Q_OBJECT
public:
    explicit DialogLayer(QWidget* parent);

    // Shows the content in a new frame on top at once; the hook, when given, receives the action
    // that closes this frame before the frame is added. Completes once, when the frame closes,
    // however it was closed.
    QCoro::Task<> ShowAsync(QWidget* content, QString title, bool card,
                            std::function<void(std::function<void()>)> hook = {});
    void Remove(DialogFrame* frame);
    QList<DialogFrame*> Frames() const { return frames_; }
    DialogFrame* Top() const { return frames_.isEmpty() ? nullptr : frames_.last(); }

    // The platform's back request: closes the top frame and reports it handled; with no frame the
    // request is left to others.
    bool HandleBack();
    // True while the layer holds a frame: the view below takes no keys then.
    bool IsCovering() const { return !frames_.isEmpty(); }
    // For a host that closes: its frames go now, newest first, each awaiter resuming as its frame
    // goes, and frames asked for afterwards complete at once, unshown.
    void CloseForGood();

signals:
    void CoveringChanged(bool covering);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Arrange();
    void UpdateVisibility();

    QList<DialogFrame*> frames_;
    QPointer<QWidget> focusBefore_;
    bool closedForGood_ = false;
};

// Closes whatever holds the widget: the nearest frame on a layer, else its window.
struct Dialog {
    static void Close(QWidget* widget);
};

}  // namespace TarelBarcode::UI::Views
