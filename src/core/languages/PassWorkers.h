#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace TarelBarcode::Core {

// The threads that compile a job's record passes side by side, kept for the whole job: a stream
// compiles slice after slice, and starting and ending threads for each slice cost more than the
// passes they ran.
class PassWorkers {
public:
    PassWorkers() = default;
    PassWorkers(const PassWorkers&) = delete;
    PassWorkers& operator=(const PassWorkers&) = delete;
    ~PassWorkers();

    // Runs work(1) … work(count - 1) on the workers and work(0) on the calling thread, and
    // returns when all have ended. Runs no thread could be started for run here too. The work
    // catches what it throws.
    void Run(size_t count, const std::function<void(size_t)>& work);

private:
    void Serve();
    // False when no thread could be started; the threads started so far stay.
    bool Grow(size_t threads);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::function<void()>> queue_;
    size_t pending_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace TarelBarcode::Core
