#pragma once

#include <concepts>
#include <functional>
#include <utility>

namespace TarelBarcode::UI::ViewModels {

class IDialogs;

// The host's dialog service as it is now. Until a host attaches, a quiet one stands in: it shows
// nothing and answers every question as cancelled, so a caller never checks for none.
class DialogsSource {
public:
    DialogsSource() = default;
    // The host's service, or none while no host is attached.
    template <class Host>
    requires std::convertible_to<std::invoke_result_t<Host&>, IDialogs*> DialogsSource(Host host)
        : host_(std::move(host))
    {}

    IDialogs& operator()() const;
    // What no dialog's answer stands for (a page opened, a read) waits for a host.
    bool HostAttached() const { return host_ && host_(); }

private:
    std::function<IDialogs*()> host_;
};

// The stand-in itself, for a screen opened without a host.
IDialogs& QuietDialogs();

}  // namespace TarelBarcode::UI::ViewModels
