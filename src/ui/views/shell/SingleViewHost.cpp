/*
 * Hosts the whole program in one window, where screens and questions appear on the main view's
 * layer instead of in windows of their own. The window makes the view from the model, attaches the
 * dialogs to both, and hands itself to the model as host; its destructor undoes this in an order
 * that matters. Each question or screen gives the layer a hook, through which it receives the
 * action that closes its frame, and the awaiting coroutine goes on once the frame has closed. The
 * first show event opens files waiting in the incoming queue, then offers an update.
 */
#include "ui/views/shell/SingleViewHost.h"

#include "ui/localization/Texts.h"
#include "ui/services/IncomingFiles.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ScreenWindow.h"
#include "ui/views/common/ViewBindings.h"
#include "ui/views/data/PasswordPromptWindow.h"
#include "ui/views/mainview/MainView.h"
#include "ui/views/shell/DialogLayer.h"
#include "ui/views/shell/Startup.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace TarelBarcode::UI::Views {

// The model and the signal handlers keep a bare pointer to the service, which stays valid when the
// returned unique_ptr is moved. The handlers end with the view, not with the service, so the owner
// keeps the service while those signals can be raised.
std::unique_ptr<SingleViewDialogs> SingleViewDialogs::Attach(MainView& view)
{
    std::unique_ptr<SingleViewDialogs> service(new SingleViewDialogs(view));
    auto* raw = service.get();
    ShellModel& model = view.Model();
    model.SetDialogs(raw);
    QObject::connect(&model, &ShellModel::AboutWindowRequested, &view,
                     [raw, &model] { ViewModels::Detach(raw->ShowScreenAsync(model.AboutScreen())); });
    QObject::connect(&model, &ShellModel::ManualRequested, &view,
                     [raw] { ViewModels::Detach(raw->OpenManualAsync()); });
    return service;
}

QCoro::Task<> SingleViewDialogs::ShowScreenAsync(ScreenRequest screen)
{
    QPointer<QWidget> view = screen.CreateView();
    QObject::connect(view.data(), &QObject::destroyed, [keep = std::move(screen.Keep)] {});
    std::function<void(std::function<void()>)> hook =
        [view, closeOn = std::move(screen.CloseOn)](std::function<void()> close) {
            if (closeOn && view) closeOn(view, std::move(close));
        };
    co_await Layer().ShowAsync(view, screen.Title, false, std::move(hook));
    // The frame goes after this; its view goes now, while its model is still there.
    delete view.data();
}

DialogLayer& SingleViewDialogs::Layer() const
{
    return *view_.Layer();
}

QCoro::Task<> SingleViewDialogs::OnLoaded()
{
    if (started_) co_return;
    // Set before the first suspension: another show event during the opening below must not start
    // it twice.
    started_ = true;
    ShellModel& model = view_.Model();
    co_await OpenIncomingAsync(model);
    // Arrived may come from any thread: the drain runs on the view's thread.
    QObject::connect(
        &Services::IncomingFiles::Instance(), &Services::IncomingFiles::Arrived, &view_,
        [&model] { ViewModels::Detach(OpenIncomingAsync(model)); }, Qt::QueuedConnection);
    ViewModels::Detach(model.OfferUpdateAsync());
}

QCoro::Task<> SingleViewDialogs::OpenIncomingAsync(ShellModel& model)
{
    // An entry the user refuses is dropped and the loop goes on: with files A and B waiting, a no
    // for A still leads to the question for B.
    while (auto entry = Services::IncomingFiles::TryDequeue()) {
        const bool agreed = co_await model.ConfirmDiscardAsync();
        if (agreed) co_await model.OpenBytesAsync(entry->Name, entry->Content);
    }
}

QCoro::Task<int> SingleViewDialogs::AskAsync(QString title, QString text, QStringList buttons)
{
    auto* body = new QLabel(text);
    body->setWordWrap(true);
    // Questions can contain document or printer names from outside; plain text keeps markup in
    // them from being interpreted.
    body->setTextFormat(Qt::PlainText);
    body->setContentsMargins(20, 18, 20, 18);
    const int answer = co_await AskAsync(title, body, buttons);
    co_return answer;
}

QCoro::Task<int> SingleViewDialogs::AskAsync(QString title, QWidget* body, QStringList buttons)
{
    // Shared because the click handlers outlive this block and write what the coroutine reads
    // later; -1 remains when no button was pressed, for example after the back arrow.
    auto result = std::make_shared<int>(-1);
    auto close = std::make_shared<std::function<void()>>();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 4, 16, 14);
    bar->setSpacing(8);
    bar->addStretch();
    for (int i = 0; i < buttons.size(); ++i) {
        auto* button = new QPushButton(buttons[i]);
        button->setMinimumSize(90, 40);
        button->setAutoDefault(false);
        Controls::ButtonIcon::SetForText(button, buttons[i]);
        if (i == 0) Styles::AddStyleClass(button, QStringLiteral("accent"));
        // The index is stored before closing, since closing lets the awaiting code read it;
        // pressing the second of three buttons gives 1. The close action is empty until the layer
        // has run the hook.
        QObject::connect(button, &QPushButton::clicked, button, [result, close, i] {
            *result = i;
            if (*close) (*close)();
        });
        bar->addWidget(button);
    }
    column->addLayout(bar);
    std::function<void(std::function<void()>)> hook = [close](std::function<void()> action) {
        *close = std::move(action);
    };
    co_await Layer().ShowAsync(content, title, true, std::move(hook));
    co_return *result;
}

QCoro::Task<std::optional<Data::PasswordAnswer>>
SingleViewDialogs::AskDataPasswordAsync(Core::DataSourceBinding binding)
{
    // A question card on the layer: the prompt, the password box and the remember choice.
    const Localization::Texts& texts = Localization::Texts::Current();
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("DataPasswordCard"));
    QVBoxLayout* stack = Form::Column(body, 8, {20, 16, 20, 16});
    auto* prompt = new QLabel(DataPasswordWindow::PromptText(binding));
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);
    stack->addWidget(prompt);
    auto* password = new QLineEdit;
    password->setObjectName(QStringLiteral("DataPasswordBox"));
    password->setEchoMode(QLineEdit::Password);
    stack->addWidget(password);
    auto* remember = new QCheckBox(texts[QStringLiteral("DataRememberPassword")]);
    remember->setChecked(true);
    stack->addWidget(remember);
    // The card's widgets may be gone when the answer comes back: what they hold is kept as it changes.
    auto entered = std::make_shared<Data::PasswordAnswer>();
    // Matches the box's initial tick: toggled reports changes only, so a box the user leaves alone
    // never reaches the handler below.
    entered->Remember = true;
    QObject::connect(password, &QLineEdit::textChanged, body,
                     [entered](const QString& text) { entered->Password = text; });
    QObject::connect(remember, &QCheckBox::toggled, body, [entered](bool on) { entered->Remember = on; });
    password->setFocus();
    QStringList buttons;
    buttons << texts[QStringLiteral("Accept")] << texts[QStringLiteral("Cancel")];
    const QString title = texts[QStringLiteral("DataPasswordTitle")];
    const int answer = co_await AskAsync(title, body, buttons);
    // Cancel, the back arrow and Accept with an empty password are all "no answer".
    if (answer != 0 || entered->Password.isEmpty()) co_return std::nullopt;
    co_return *entered;
}

QCoro::Task<> SingleViewDialogs::OpenManualAsync()
{
    const std::optional<QString> where = co_await Services::UserManual::OpenAsync(view_.window(), SystemShell());
    if (where) co_await ShowMessageAsync(Localization::Texts::Current()[QStringLiteral("CmdManual")], *where);
}

SingleViewWindow::SingleViewWindow(std::unique_ptr<ShellModel> model, bool tablet, QWidget* parent)
    : QWidget(parent),
      model_(std::move(model))
{
    setObjectName(QStringLiteral("SingleViewWindow"));
    Bind::Key(this, QStringLiteral("SingleViewTitle"), [this](const QString& title) { setWindowTitle(title); });
    resize(SizeFor(tablet));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    view_ = model_->CreateMainView(this);
    root->addWidget(view_);
    dialogs_ = SingleViewDialogs::Attach(*view_);
    model_->SetHostWindow(this);
    connect(model_.get(), &ShellModel::ExitRequested, this, [this] { ViewModels::Detach(ExitAsync()); });
}

SingleViewWindow::~SingleViewWindow()
{
    // Screens and questions still shown go first, while the model their awaiters return to is whole.
    view_->Layer()->CloseForGood();
    // The view reads the model to its end: it goes first.
    dialogs_.reset();
    // Deleted by hand although the window is its parent: the base class deletes children only
    // after the members, and so model_, are gone.
    delete view_;
    view_ = nullptr;
    // The model outlives the dialogs object destroyed above, so its pointer to it is cleared.
    if (model_) model_->SetDialogs(nullptr);
}

// Either dimension is enough to maximize: in an 800 by 1200 area a window 800 wide and 900 high is
// maximized, while one of 700 by 900 is shown as it is and checked again once framed.
void SingleViewWindow::ShowInWorkingArea()
{
    const QRect work = WorkingArea(this);
    // A window as large as the area leaves no room for the manager's title bar.
    if (work.isValid() && (width() >= work.width() || height() >= work.height())) {
        showMaximized();
        return;
    }
    show();
    // The manager frames the window after it is mapped; its frame may still stick out.
    QTimer::singleShot(0, this, &SingleViewWindow::MaximizeIfFrameOff);
}

void SingleViewWindow::MaximizeIfFrameOff()
{
    const QRect work = WorkingArea(this);
    // The frame counts here, not just the content: in an area 1000 high, a window 980 high passes
    // the first test, but a 30-pixel title bar makes 1010 and it is maximized. A window already
    // minimized, maximized or full-screen is left alone.
    if (isVisible() && windowState() == Qt::WindowNoState && work.isValid() && !work.contains(frameGeometry()))
        showMaximized();
}

void SingleViewWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ViewModels::Detach(dialogs_->OnLoaded());
}

void SingleViewWindow::closeEvent(QCloseEvent* event)
{
    closeQuestion_.OnClose(event, *this, *model_);
}

// Asks through the model directly, without passing through closeEvent, so closeQuestion_ takes no
// part. A platform exit action, if set, replaces ending the event loop.
QCoro::Task<> SingleViewWindow::ExitAsync()
{
    const bool agreed = co_await model_->ConfirmQuitAsync();
    if (!agreed) co_return;
    if (Platform::ExitAction()) {
        Platform::ExitAction()();
        co_return;
    }
    // Ends the run at once: every window closes without a question.
    QCoreApplication::exit(0);
}

}  // namespace TarelBarcode::UI::Views
