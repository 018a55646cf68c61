#include "ui/views/shell/MainWindow.h"

#include "ui/localization/Texts.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/views/common/MessageWindow.h"
#include "ui/views/data/PasswordPromptWindow.h"
#include "ui/views/mainview/MainView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace TarelBarcode::UI::Views {

namespace {

// Whether the widget is the ancestor or one of its descendants, across windows.
bool IsInside(const QWidget* widget, const QWidget* ancestor)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == ancestor) return true;
    return false;
}

// A click on a window that a window-modal screen blocks makes that window the active one, where
// no key gets through: the screen on top takes the activation back, so Escape and Enter still reach it.
class ModalKeeper final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::WindowActivate) return false;
        auto* window = qobject_cast<QWidget*>(watched);
        QWidget* modal = QApplication::activeModalWidget();
        if (!window || !window->isWindow() || !modal || modal == window || !IsInside(modal, window)) return false;
        QTimer::singleShot(0, modal, [top = QPointer<QWidget>(modal)] {
            if (top && top->isVisible()) top->activateWindow();
        });
        return false;
    }
};

}  // namespace

MainWindow::MainWindow(std::unique_ptr<ShellModel> model, QWidget* parent)
    : QMainWindow(parent),
      model_(std::move(model))
{
    setObjectName(QStringLiteral("MainWindow"));
    view_ = model_->CreateMainView(this);
    setCentralWidget(view_);
    resize(DefaultSize);
    setMinimumSize(MinimumSize);
    setWindowTitle(model_->WindowTitle());
    connect(model_.get(), &ShellModel::WindowTitleChanged, this, [this] { setWindowTitle(model_->WindowTitle()); });

    qApp->installEventFilter(new ModalKeeper(this));
    model_->SetDialogs(this);
    model_->SetHostWindow(this);
    connect(model_.get(), &ShellModel::AboutWindowRequested, this, &MainWindow::OpenAbout);
    connect(model_.get(), &ShellModel::ManualRequested, this, [this] { ViewModels::Detach(OpenManualAsync()); });
    connect(model_.get(), &ShellModel::ExitRequested, this, &QWidget::close);
}

MainWindow::~MainWindow()
{
    // Screens and questions still open go first, newest first, while the model their awaiters return
    // to is whole; the host asks nothing more.
    closing_ = true;
    QList<QPointer<QDialog>> open;
    for (QDialog* dialog : findChildren<QDialog*>())
        if (!IsInside(dialog, view_)) open.prepend(dialog);
    for (const QPointer<QDialog>& dialog : open) {
        if (dialog && dialog->isVisible()) dialog->reject();
        // The awaiter's resumption is queued on the window: it runs now, not after the model is gone.
        if (dialog) QCoreApplication::sendPostedEvents(dialog, QEvent::MetaCall);
        delete dialog.data();
    }
    // The view reads the model to its end: it goes first.
    delete view_;
    view_ = nullptr;
    if (model_) model_->SetDialogs(nullptr);
}

QCoro::Task<int> MainWindow::AskAsync(QString title, QString text, QStringList buttons)
{
    if (closing_) co_return -1;
    const int answer = co_await MessageWindow::ShowAsync(this, title, text, buttons);
    co_return answer;
}

QCoro::Task<std::optional<Data::PasswordAnswer>> MainWindow::AskDataPasswordAsync(Core::DataSourceBinding binding)
{
    if (closing_) co_return std::nullopt;
    std::optional<Data::PasswordAnswer> answer = co_await DataPasswordWindow::AskAsync(this, std::move(binding));
    co_return answer;
}

QCoro::Task<> MainWindow::OpenManualAsync()
{
    const std::optional<QString> where = co_await Services::UserManual::OpenAsync(this, SystemShell());
    if (where) co_await ShowMessageAsync(Localization::Texts::Current()[QStringLiteral("CmdManual")], *where);
}

QCoro::Task<> MainWindow::ShowScreenAsync(ScreenRequest screen)
{
    if (closing_) co_return;
    if (!screen.Owner) screen.Owner = this;
    co_await ShowScreenWindowAsync(std::move(screen));
}

void MainWindow::OpenAbout()
{
    // Awaited by nobody: the box closes itself.
    ViewModels::Detach(ShowScreenAsync(model_->AboutScreen()));
}

void MainWindow::FitToScreen()
{
    const QScreen* screen = this->screen();
    if (!screen) return;
    // Qt gives the working area in device-independent units already.
    const QRect work = screen->availableGeometry();
    setMinimumSize(std::min(minimumWidth(), work.width()), std::min(minimumHeight(), work.height()));
    if (windowState() != Qt::WindowNoState) return;
    if (width() > work.width() || height() > work.height()) {
        resize(std::min(width(), work.width()), std::min(height(), work.height()));
        move(work.topLeft());
    }
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (opened_) return;
    opened_ = true;
    ViewModels::Detach(OpeningSequence());
    FitToScreen();
    emit Opened();
}

QCoro::Task<> MainWindow::OpeningSequence()
{
    // A start-up path that names no file opens nothing, and the window says so.
    if (startupPath_ && QFileInfo(*startupPath_).isFile()) co_await model_->OpenFileAsync(*startupPath_);
    if (startupPath_ && !QFileInfo(*startupPath_).isFile()) co_await ShowMissingStartupFile();
    ViewModels::Detach(model_->OfferUpdateAsync());
}

// Made outside the opening sequence: GCC 12 mishandles temporaries inside a coroutine's co_await.
QCoro::Task<> MainWindow::ShowMissingStartupFile()
{
    const Localization::Texts& texts = Localization::Texts::Current();
    const QString title = texts[QStringLiteral("CmdOpen")];
    const QString text = texts.Format(QStringLiteral("StartFileMissing"), startupPath_.value_or(QString()));
    co_await ShowMessageAsync(title, text);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    closeQuestion_.OnClose(event, *this, *model_);
}

}  // namespace TarelBarcode::UI::Views
