#pragma once

// Caller cancellation for the blocking work of sends and queries. A token can wake a poll():
// its source owns an eventfd that becomes readable once cancelled.

#include <QException>

#include <memory>

namespace TarelBarcode::Core {

// A cancellation asked for by the caller; a time-out is never reported this way.
class OperationCanceledException : public QException {
public:
    const char* what() const noexcept override { return "The operation was cancelled."; }
    void raise() const override { throw *this; }
    OperationCanceledException* clone() const override { return new OperationCanceledException(*this); }
};

class CancellationToken {
public:
    // A token that is never cancelled.
    CancellationToken() = default;

    bool IsCancellationRequested() const;
    void ThrowIfCancellationRequested() const;
    // Readable once cancelled; -1 for a token that can't be cancelled (poll ignores it).
    int WaitHandle() const;

private:
    friend class CancellationSource;
    struct State;
    explicit CancellationToken(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

class CancellationSource {
public:
    CancellationSource();
    void Cancel();
    bool IsCancellationRequested() const { return Token().IsCancellationRequested(); }
    CancellationToken Token() const { return CancellationToken(state_); }

private:
    std::shared_ptr<CancellationToken::State> state_;
};

}  // namespace TarelBarcode::Core
