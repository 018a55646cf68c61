#include "core/languages/PassWorkers.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <system_error>

namespace TarelBarcode::Core {

namespace {

// A record job allocates and frees a label's worth of memory for every record on every thread.
// The allocator's own rule hands freed memory back to the kernel as soon as a few hundred
// kilobytes lie free and maps blocks from 128 KiB on their own, so each record takes its
// memory afresh, a page fault a page, which costs more than the record's drawing on some
// machines. Fixed bounds inside what that rule reaches by itself keep it: blocks up to 1 MiB
// come from the heap, and up to 16 MiB free stay there.
void KeepFreedMemory()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
        mallopt(M_TRIM_THRESHOLD, 16 << 20);
    });
#endif
}

}  // namespace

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
    KeepFreedMemory();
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
