#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

class QAction;

namespace TarelBarcode::UI::ViewModels {

// A command of a screen: buttons and actions bind to CanExecute and CanExecuteChanged and call
// Execute. The parameter is what the view passes (a tool name, an entry), or nothing.
// Its Action is the one face that buttons, menus and the window's keys share: enabled while the
// command can run, triggering runs it, its shortcuts are the keys every view shows and uses, and
// its text, icon and tip are those of its face.
class Command : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QVariant&)>;
    // Most commands ignore the parameter.
    using PlainHandler = std::function<void()>;
    using Predicate = std::function<bool(const QVariant&)>;

    // Without a predicate the command is always enabled.
    explicit Command(Handler handler, Predicate canExecute = {}, QObject* parent = nullptr);
    Command(Handler handler, QObject* parent) : Command(std::move(handler), Predicate(), parent) {}
    explicit Command(PlainHandler handler, Predicate canExecute = {}, QObject* parent = nullptr);
    Command(PlainHandler handler, QObject* parent) : Command(std::move(handler), Predicate(), parent) {}

    virtual bool CanExecute(const QVariant& parameter = {}) const;
    // Runs the handler only when CanExecute holds.
    virtual void Execute(const QVariant& parameter = {});
    // Asks bound views to read CanExecute again.
    void NotifyCanExecuteChanged() { emit CanExecuteChanged(); }

    // Made on the first call, and again once whoever took it over is gone; its data is passed as
    // the parameter.
    QAction* Action();

    // What the action shows. Its text follows the key in the current language, with the keys after
    // a tab as menus show them; the key tip names the keys where the first of them doesn't say it
    // (both delete keys, the zoom keys the design surface reads itself).
    struct Face {
        QString TextKey;
        QIcon Icon;
        QString KeyTip{};
    };
    // Given once, by the view that has the icons; giving the same text key again changes nothing.
    Command* SetFace(Face face);
    const QString& TextKey() const { return face_.TextKey; }
    // The keys as a tip names them: the face's key tip, else the first key, or empty.
    QString KeyTip() const;
    // The keys that run the command; tips and menus show the text, or else the first key.
    Command* SetShortcuts(const QList<QKeySequence>& keys, const QString& text = {});
    const QList<QKeySequence>& Shortcuts() const { return shortcuts_; }
    // The first key as the user reads it ("Ctrl+N"), or empty.
    QString ShortcutText() const;

signals:
    void CanExecuteChanged();

protected:
    Predicate canExecute_;

private:
    void ShowFace();

    Handler handler_;
    QPointer<QAction> action_;
    QList<QKeySequence> shortcuts_;
    QString shortcutText_;
    Face face_;
};

// A command whose handler is a coroutine. While one of its runs is under way it reports that it
// cannot execute, so its buttons can't start it twice; code may still start it with ExecuteAsync.
class AsyncCommand : public Command {
    Q_OBJECT
public:
    using AsyncHandler = std::function<QCoro::Task<>(QVariant)>;
    using PlainAsyncHandler = std::function<QCoro::Task<>()>;
    // Where failures of runs that nobody awaits go; the crash guard installs its own.
    using FailureSink = std::function<void(std::exception_ptr)>;

    explicit AsyncCommand(AsyncHandler handler, Predicate canExecute = {}, QObject* parent = nullptr);
    AsyncCommand(AsyncHandler handler, QObject* parent) : AsyncCommand(std::move(handler), Predicate(), parent) {}
    explicit AsyncCommand(PlainAsyncHandler handler, Predicate canExecute = {}, QObject* parent = nullptr);
    AsyncCommand(PlainAsyncHandler handler, QObject* parent) : AsyncCommand(std::move(handler), Predicate(), parent) {}

    bool IsRunning() const { return running_ > 0; }
    bool CanExecute(const QVariant& parameter = {}) const override;
    // Starts a run when CanExecute holds and returns at the handler's first wait; a failure goes
    // to the failure sink.
    void Execute(const QVariant& parameter = {}) override;
    // Starts a run whatever CanExecute says; the awaiting caller sees its failure.
    QCoro::Task<> ExecuteAsync(QVariant parameter = {});

    static void SetFailureSink(FailureSink sink);

signals:
    void IsRunningChanged();

private:
    QCoro::Task<> RunReportingAsync(QVariant parameter);
    void Begin();
    void End();

    AsyncHandler handler_;
    int running_ = 0;
};

// A screen's command getter makes its command on the first call and keeps it, owned by the screen.
template <class C, class... Args>
C* LazyCommand(C*& slot, QObject* owner, Args&&... args)
{
    if (!slot) slot = new C(std::forward<Args>(args)..., owner);
    return slot;
}

// The handler of a command whose parameter is one member of a closed set: the view passes
// QVariant::fromValue(member), and a parameter of any other type runs nothing.
template <class E, class F>
auto Taking(F run)
{
    static_assert(std::is_enum_v<E>);
    using Result = std::invoke_result_t<F&, E>;
    return [run = std::move(run)](const QVariant& parameter) -> Result {
        if (parameter.metaType() == QMetaType::fromType<E>()) return run(parameter.value<E>());
        if constexpr (!std::is_void_v<Result>) return []() -> Result { co_return; }();
    };
}

// The keys a command is run by, given where the command is made.
struct Keys {
    QList<QKeySequence> List;
    QString Text{};  // how menus name them when not as Qt names the first key
};

template <class C, class... Args>
C* LazyCommand(C*& slot, QObject* owner, Keys keys, Args&&... args)
{
    if (!slot) {
        slot = new C(std::forward<Args>(args)..., owner);
        slot->SetShortcuts(keys.List, keys.Text);
    }
    return slot;
}

// Starts work that nobody awaits (a signal's handler, a host's opening step): its failure goes to
// the commands' failure sink instead of vanishing with the task.
void Detach(QCoro::Task<> task);

template <class T>
void Detach(QCoro::Task<T> task)
{
    Detach([](QCoro::Task<T> inner) -> QCoro::Task<> { co_await inner; }(std::move(task)));
}

}  // namespace TarelBarcode::UI::ViewModels
