#pragma once

#include <QObject>

#include <functional>
#include <utility>

namespace TarelBarcode::UI::ViewModels {

// A command a panel offers to its view: whether it can run now, and running it. Buttons follow
// CanExecuteChanged to enable themselves.
class PanelCommand : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool CanExecute() const { return true; }
    virtual void Execute() = 0;
    void NotifyCanExecuteChanged() { emit CanExecuteChanged(); }

signals:
    void CanExecuteChanged();
};

// A command made of two functions; a missing guard means always runnable.
class RelayPanelCommand final : public PanelCommand {
public:
    explicit RelayPanelCommand(std::function<void()> run, std::function<bool()> canRun = {}, QObject* parent = nullptr)
        : PanelCommand(parent),
          run_(std::move(run)),
          canRun_(std::move(canRun))
    {}

    bool CanExecute() const override { return !canRun_ || canRun_(); }
    void Execute() override
    {
        if (CanExecute() && run_) run_();
    }

private:
    std::function<void()> run_;
    std::function<bool()> canRun_;
};

}  // namespace TarelBarcode::UI::ViewModels
