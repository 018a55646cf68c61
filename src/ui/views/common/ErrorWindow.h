#pragma once

#include "ui/services/CrashGuard.h"
#include "ui/views/common/ScreenWindow.h"

namespace TarelBarcode::UI::Views {

// The crash guard's dialog: a heading, the copyable body, the optional detail and Close, which
// Enter and Escape both press. Its labels are "ErrorHeading", "ErrorBody" and "ErrorDetail" (none
// without a detail), its button "ErrorClose".
class ErrorWindow : public ScreenWindow {
    Q_OBJECT
public:
    static constexpr int Width = 560;

    ErrorWindow(const Services::ErrorDialogContent& content, QWidget* owner);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Over the middle of the owner's window, with the size the wrapped texts gave the dialog.
    void CentreOnOwner();
};

// The crash guard's dialogs in both hosts: modal over the active visible window, else over the
// visible main window of the host.
class HostErrorDialogs final : public Services::IErrorDialogs {
public:
    bool Show(const Services::ErrorDialogContent& content, std::function<void()> closed) override;
    static QWidget* Owner();
};

// Installs the crash guard with the hosts' dialogs and makes it the sink of the failures of
// commands and of work nobody awaits: each is logged and shown.
void InstallCrashReporting(bool desktopLifetime);

}  // namespace TarelBarcode::UI::Views
