#include "ui/viewmodels/common/Command.h"

#include "ui/localization/Texts.h"

#include <QAction>
#include <QDebug>
#include <QPointer>

#include <stdexcept>

namespace TarelBarcode::UI::ViewModels {

namespace {

void LogFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        qCritical("Unhandled failure of a command: %s", e.what());
    } catch (...) {
        qCritical("Unhandled failure of a command");
    }
}

AsyncCommand::FailureSink& Sink()
{
    static AsyncCommand::FailureSink sink = LogFailure;
    return sink;
}

// A key in the current language's own names: the modifiers and the keys the text table names,
// the others as the keyboard shows them.
QString KeyName(const QKeySequence& keys)
{
    if (keys.isEmpty()) return {};
    const auto& texts = Localization::Texts::Current();
    const QKeyCombination combination = keys[0];
    QStringList parts;
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    if (modifiers & Qt::ControlModifier) parts << texts[QStringLiteral("KeyCtrl")];
    if (modifiers & Qt::AltModifier) parts << texts[QStringLiteral("KeyAlt")];
    if (modifiers & Qt::ShiftModifier) parts << texts[QStringLiteral("KeyShift")];
    static const std::pair<Qt::Key, const char*> named[] = {
        {Qt::Key_Delete, "KeyDelete"},     {Qt::Key_Insert, "KeyInsert"}, {Qt::Key_Escape, "KeyEscape"},
        {Qt::Key_Return, "KeyEnter"},      {Qt::Key_Enter, "KeyEnter"},   {Qt::Key_Backspace, "KeyBackspace"},
        {Qt::Key_Home, "KeyHome"},         {Qt::Key_End, "KeyEnd"},       {Qt::Key_PageUp, "KeyPageUp"},
        {Qt::Key_PageDown, "KeyPageDown"}, {Qt::Key_Space, "KeySpace"},   {Qt::Key_Tab, "KeyTab"},
    };
    QString name = QKeySequence(combination.key()).toString(QKeySequence::PortableText);
    for (const auto& [key, textKey] : named)
        if (key == combination.key()) name = texts[QString::fromLatin1(textKey)];
    parts << name;
    return parts.join(QLatin1Char('+'));
}

QString KeysText(const QList<QKeySequence>& keys, const QString& written)
{
    if (!written.isEmpty() || keys.isEmpty()) return written;
    return KeyName(keys.front());
}

}  // namespace

Command::Command(Handler handler, Predicate canExecute, QObject* parent)
    : QObject(parent),
      canExecute_(std::move(canExecute)),
      handler_(std::move(handler))
{}

Command::Command(PlainHandler handler, Predicate canExecute, QObject* parent)
    : Command(handler ? Handler([run = std::move(handler)](const QVariant&) { run(); }) : Handler(),
              std::move(canExecute), parent)
{}

bool Command::CanExecute(const QVariant& parameter) const
{
    return !canExecute_ || canExecute_(parameter);
}

void Command::Execute(const QVariant& parameter)
{
    if (CanExecute(parameter) && handler_) handler_(parameter);
}

QAction* Command::Action()
{
    if (action_) return action_;
    action_ = new QAction(this);
    action_->setShortcuts(shortcuts_);
    // The window's keys decide where a key acts; the action only carries them.
    action_->setShortcutContext(Qt::WidgetShortcut);
    auto follow = [this] { action_->setEnabled(CanExecute(action_->data())); };
    follow();
    connect(this, &Command::CanExecuteChanged, action_, follow);
    connect(action_, &QAction::triggered, this, [this] { Execute(action_->data()); });
    ShowFace();
    return action_;
}

Command* Command::SetFace(Face face)
{
    if (!face_.TextKey.isEmpty() && face_.TextKey == face.TextKey) return this;
    face_ = std::move(face);
    if (action_) ShowFace();
    return this;
}

void Command::ShowFace()
{
    if (face_.TextKey.isEmpty()) return;
    // Found by the key it shows, as the views' controls are.
    action_->setObjectName(face_.TextKey);
    action_->setIcon(face_.Icon);
    if (const QString tip = KeyTip(); !tip.isEmpty()) action_->setToolTip(tip);
    QAction* action = action_;
    // The keys are named again with the caption: they have names in each language too.
    Localization::Texts::Current()
        .Bind(face_.TextKey)
        .Subscribe(action, [action, shortcuts = shortcuts_, written = shortcutText_](const QString& text) {
            const QString keys = KeysText(shortcuts, written);
            action->setText(keys.isEmpty() ? text : text + QLatin1Char('\t') + keys);
        });
}

QString Command::KeyTip() const
{
    return face_.KeyTip.isEmpty() ? ShortcutText() : face_.KeyTip;
}

Command* Command::SetShortcuts(const QList<QKeySequence>& keys, const QString& text)
{
    shortcuts_ = keys;
    shortcutText_ = text;
    if (action_) action_->setShortcuts(keys);
    return this;
}

QString Command::ShortcutText() const
{
    return KeysText(shortcuts_, shortcutText_);
}

AsyncCommand::AsyncCommand(AsyncHandler handler, Predicate canExecute, QObject* parent)
    : Command(Handler(), std::move(canExecute), parent),
      handler_(std::move(handler))
{}

AsyncCommand::AsyncCommand(PlainAsyncHandler handler, Predicate canExecute, QObject* parent)
    : AsyncCommand(handler ? AsyncHandler([run = std::move(handler)](QVariant) { return run(); }) : AsyncHandler(),
                   std::move(canExecute), parent)
{}

bool AsyncCommand::CanExecute(const QVariant& parameter) const
{
    return !IsRunning() && (!canExecute_ || canExecute_(parameter));
}

void AsyncCommand::Execute(const QVariant& parameter)
{
    if (CanExecute(parameter)) RunReportingAsync(parameter);
}

void AsyncCommand::SetFailureSink(FailureSink sink)
{
    Sink() = sink ? std::move(sink) : FailureSink(LogFailure);
}

void AsyncCommand::Begin()
{
    if (running_++ == 0) {
        emit IsRunningChanged();
        emit CanExecuteChanged();
    }
}

void AsyncCommand::End()
{
    if (--running_ == 0) {
        emit IsRunningChanged();
        emit CanExecuteChanged();
    }
}

QCoro::Task<> AsyncCommand::ExecuteAsync(QVariant parameter)
{
    Begin();
    // The command may go with its owner while a run waits (a print page let go while its job
    // goes on): that run then ends without it.
    QPointer<AsyncCommand> self(this);
    std::exception_ptr failure;
    try {
        QCoro::Task<> run = handler_(parameter);
        co_await run;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) End();
    if (failure) std::rethrow_exception(failure);
}

namespace {

QCoro::Task<> Reporting(QCoro::Task<> task)
{
    try {
        co_await task;
    } catch (...) {
        Sink()(std::current_exception());
    }
}

}  // namespace

void Detach(QCoro::Task<> task)
{
    Reporting(std::move(task));
}

QCoro::Task<> AsyncCommand::RunReportingAsync(QVariant parameter)
{
    try {
        QCoro::Task<> run = ExecuteAsync(parameter);
        co_await run;
    } catch (...) {
        Sink()(std::current_exception());
    }
}

}  // namespace TarelBarcode::UI::ViewModels
