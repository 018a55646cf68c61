#pragma once

#include "ui/assets/IconKeys.h"

#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

namespace TarelBarcode::UI::Views {

// What a screen does with Escape and Enter pressed anywhere in its view that no field used itself
// (a button keeps its own Enter, the SQL editor Return for its lines). The window or frame around
// the view leaves the keys a screen claims to it; an empty action claims nothing.
class ScreenKeys : public QObject {
    Q_OBJECT
public:
    static ScreenKeys* On(QWidget* view, std::function<void()> escape, std::function<void()> enter);
    // The keys claimed on the view, or none.
    static ScreenKeys* Of(const QWidget* view);

    // Also reads the keys sent to the widget itself: the window around the view, when it has focus.
    void Watch(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ScreenKeys(QWidget* view, std::function<void()> escape, std::function<void()> enter);

    std::function<void()> escape_;
    std::function<void()> enter_;
};

// Gives each push button of a screen an Alt key of its own, in the language of the moment: the
// primary (accent) button first, then Cancel, then the others in the order they were made, each the first
// letter of a word where that is still free, else another free letter. Again whenever the view
// is shown and after every language switch, once the buttons carry their new texts.
class ButtonMnemonics : public QObject {
    Q_OBJECT
public:
    static void Keep(QWidget* view);
    // The buttons' Alt keys given now.
    static void Assign(QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ButtonMnemonics(QWidget* view);
};

// How the desktop host frames a screen: its icon, the size it opens at, the smallest it may become
// (none: Qt's), and whether it keeps its size.
struct WindowFrame {
    Assets::IconKey Icon;
    QSize Size;
    QSize Minimum = {};
    bool Fixed = false;
};

// The desktop host's window around one screen's view: the view fills it, the title is the key's
// text (or what the title reads) again after each language switch, and Escape and Enter the view
// claims stay the view's while the window itself has focus. The single-view host shows the same
// view in a frame of its dialog layer instead.
class ScreenWindow : public QDialog {
    Q_OBJECT
public:
    ScreenWindow(QWidget* view, const WindowFrame& frame, QWidget* owner);

    QWidget& Content() const { return *view_; }
    // The client size the window may take: the screen's working area less the frame the window
    // manager draws around it (this window's once shown, else its owner's).
    QSize Room() const;
    void SetTitle(const QString& key, std::function<QString()> title = {});
    // The screen's own request to close finishes the window as accepted.
    template <class Source, class Signal>
    void CloseOn(Source* source, Signal signal)
    {
        connect(source, signal, this, &QDialog::accept);
    }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Brings the frame back inside the working area once the manager has framed the window: its
    // frame is known only after it shows, and then a move or resize follows.
    void KeepFrameInside();
    void KeepFrameInsideSoon();

    QWidget* view_;
    bool fitQueued_ = false;
};

// Tab and Shift+Tab within an area that covers the rest of its window (the backstage, a frame of
// the dialog layer): the next stop inside it, round at its ends; the covered widgets are no stops.
bool MoveFocusWithin(QWidget* area, bool next);

// The margins a window manager draws around the window, or around its owner's window while the
// window itself has none yet; none without a manager.
QMargins FrameMargins(const QWidget* window, const QWidget* owner = nullptr);
// The working area of the window's screen, or of the primary screen.
QRect WorkingArea(const QWidget* window);

}  // namespace TarelBarcode::UI::Views
