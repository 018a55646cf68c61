/*
 * Turns one primitive, the host's numbered-button AskAsync, into typed answers, puts a screen into
 * a dialog window of its own, describes the about box for either host, and carries a window
 * through a refused close. The question methods pass their captions in a fixed order and read the
 * returned index by that order, so captions and cases must change together. A ScreenRequest
 * carries factories, so its widget is built only when a host shows it. CloseQuestion keeps two
 * flags between close events, because the answer arrives after the event has been decided.
 */
#include "ui/views/shell/ShellModel.h"

#include "ui/localization/Texts.h"
#include "ui/platform/DesktopShell.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/views/about/AboutView.h"

#include <QCloseEvent>
#include <QDialog>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace TarelBarcode::UI::Views {

using Localization::Texts;

namespace {
const QString kProductTitle = QStringLiteral("TAREL Dorivur");
}

QCoro::Task<SaveChoice> ShellDialogs::AskSaveChangesAsync(QString documentName)
{
    const auto& texts = Texts::Current();
    // The name is outside text: it goes in as an argument, filled in one pass.
    const QString text = texts.Format(QStringLiteral("FileSaveChanges"), documentName);
    QStringList buttons;
    buttons << texts[QStringLiteral("CmdSave")] << texts[QStringLiteral("FileDontSave")]
            << texts[QStringLiteral("Cancel")];
    const int answer = co_await AskAsync(kProductTitle, text, buttons);
    // Closing the question without a button gives -1, which lands in the default together with
    // Cancel (index 2), so dismissing it never discards work.
    switch (answer) {
    case 0:
        co_return SaveChoice::Save;
    case 1:
        co_return SaveChoice::Discard;
    default:
        co_return SaveChoice::Cancel;
    }
}

QCoro::Task<ViewModels::QuitChoice> ShellDialogs::AskQuitWhilePrintingAsync(QString printerName)
{
    const auto& texts = Texts::Current();
    const QString text = texts.Format(QStringLiteral("QuitWhilePrinting"), printerName);
    QStringList buttons;
    buttons << texts[QStringLiteral("QuitWaitForJob")] << texts[QStringLiteral("QuitStopJob")]
            << texts[QStringLiteral("Cancel")];
    const int answer = co_await AskAsync(kProductTitle, text, buttons);
    switch (answer) {
    case 0:
        co_return ViewModels::QuitChoice::Wait;
    case 1:
        co_return ViewModels::QuitChoice::Stop;
    default:
        co_return ViewModels::QuitChoice::Stay;
    }
}

QCoro::Task<bool> ShellDialogs::ConfirmAsync(QString title, QString text, QString yesText, QString noText)
{
    QStringList buttons;
    buttons << yesText << noText;
    const int answer = co_await AskAsync(title, text, buttons);
    co_return answer == 0;
}

QCoro::Task<> ShellDialogs::ShowMessageAsync(QString title, QString text)
{
    QStringList buttons;
    buttons << Texts::Current()[QStringLiteral("Close")];
    co_await AskAsync(title, text, buttons);
}

Services::ISystemShell& ShellDialogs::SystemShell()
{
    if (!systemShell_) systemShell_ = std::make_shared<Platform::DesktopShell>();
    return *systemShell_;
}

QCoro::Task<> ShowScreenWindowAsync(ScreenRequest screen)
{
    QPointer<QDialog> window = screen.CreateWindow(screen.Owner);
    window->setWindowModality(screen.Owner ? Qt::WindowModal : Qt::ApplicationModal);
    // The view holds its model by reference: the model stays until the window is gone.
    QObject::connect(window.data(), &QObject::destroyed, [keep = std::move(screen.Keep)] {});
    window->open();
    co_await qCoro(window.data(), &QDialog::finished);
    // Deferred deletion lets the dialog finish handling its own finished signal; the pointer is
    // null if the window was destroyed first.
    if (window) window->deleteLater();
}

ScreenRequest AboutScreenOver(ViewModels::MainViewModel* main)
{
    // The box makes its own model: links, copying and the exit after an update work in both hosts.
    ScreenRequest screen;
    screen.Title = Texts::Current()[QStringLiteral("AboutTitle")];
    // The main view model is captured as a bare pointer and Keep stays empty, so it must outlive
    // the about box.
    screen.CreateView = [main]() -> QWidget* {
        auto* about = new AboutView(AboutWindow::DesktopServices());
        about->setObjectName(QStringLiteral("AboutView"));
        about->SetContext(main);
        return about;
    };
    screen.CreateWindow = [main](QWidget* owner) -> QDialog* {
        auto* window = new AboutWindow(AboutWindow::DesktopServices(), owner);
        window->View().SetContext(main);
        return window;
    };
    screen.CloseOn = [](QWidget* view, std::function<void()> close) {
        if (auto* about = qobject_cast<AboutView*>(view))
            QObject::connect(about, &AboutView::CloseRequested, about, std::move(close));
    };
    return screen;
}

void CloseQuestion::OnClose(QCloseEvent* event, QWidget& window, ShellModel& model)
{
    if (confirmed_ || (!model.IsDirty() && !model.IsPrinting())) {
        event->accept();
        return;
    }
    // The event must be answered before closeEvent returns, while the user's answer comes later,
    // so this close is refused first.
    event->ignore();
    if (!asking_) ViewModels::Detach(AskAsync(window, model));
}

QCoro::Task<> CloseQuestion::AskAsync(QWidget& window, ShellModel& model)
{
    asking_ = true;
    const bool agreed = co_await model.ConfirmQuitAsync();
    // Cleared after a refusal too, so the next close can ask again.
    asking_ = false;
    if (!agreed) co_return;
    // Set before close(), which re-enters OnClose at once: after a Discard the label may still be
    // dirty, and without the flag the user would be asked again.
    confirmed_ = true;
    window.close();
}

}  // namespace TarelBarcode::UI::Views
