#include "core/languages/PassWorkers.h"

#include <system_error>

namespace TarelBarcode::Core {

PassWorkers::~PassWorkers()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

bool PassWorkers::Grow(size_t threads)
{
    while (threads_.size() < threads) {
        try {
            threads_.emplace_back([this] { Serve(); });
        } catch (const std::system_error&) {
            return false;
        }
    }
    return true;
}

void PassWorkers::Serve()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        auto task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        task();
        lock.lock();
        if (--pending_ == 0) done_.notify_all();
    }
}

void PassWorkers::Run(size_t count, const std::function<void(size_t)>& work)
{
    if (count == 0) return;
    Grow(count - 1);
    std::vector<size_t> here;  // runs with no thread to take them
    {
        const std::lock_guard lock(mutex_);
        for (size_t run = 1; run < count; ++run) {
            if (run > threads_.size()) {
                here.push_back(run);
                continue;
            }
            queue_.emplace_back([&work, run] { work(run); });
            ++pending_;
        }
    }
    wake_.notify_all();
    work(0);
    for (const size_t run : here) work(run);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
}

}  // namespace TarelBarcode::Core
