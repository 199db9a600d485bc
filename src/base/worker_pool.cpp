#include "base/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace velorim::numerics {

namespace {

// A worker that runs out of work watches for the next job this long before it sleeps: a sleeping
// thread takes tens of microseconds to wake on a virtual machine, longer than the pieces of a
// redraw or of a fit's evaluations, which come back to back.
constexpr auto kWatchBeforeSleep = std::chrono::microseconds(200);
// Sleepers a worker wakes when it takes a ticket and tickets are left. Waking a thread costs its
// waker microseconds on a virtual machine (the waking of twelve at once kept a submitter away
// from its own job for 300 µs), so the submitter wakes one and every arrival brings in two more.
constexpr std::size_t kWakesPerArrival = 2;
// Spins on the ticket lock before giving the processor away: its holders keep it for a few
// instructions, unless the system suspended them.
constexpr int kSpinsBeforeYield = 64;

// The processors this process may run on (a container or `taskset` can allow fewer than the
// machine has).
std::size_t usable_processors() {
#if defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0) return static_cast<std::size_t>(count);
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Guards the ticket queue. A std::mutex puts a thread that finds it taken to sleep, and the
// watching workers all reach for the queue the moment a job arrives.
class SpinLock {
public:
    void lock() {
        for (int spins = 0; taken_.exchange(true, std::memory_order_acquire); ++spins) {
            while (taken_.load(std::memory_order_relaxed)) {
                if (spins < kSpinsBeforeYield) {
                    cpu_relax();
                } else {
                    std::this_thread::yield();
                }
            }
        }
    }
    void unlock() { taken_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> taken_{false};
};

struct Ticket {
    std::shared_ptr<ParallelJob> job;
    std::size_t remaining = 0;  // workers this job may still take
};

class WorkerPool {
public:
    WorkerPool() {
        const std::size_t workers = usable_processors() - 1;
        threads_.reserve(workers);
        for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
    }

    ~WorkerPool() {
        {
            const std::lock_guard lock(sleep_mutex_);
            quit_.store(true);
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

    std::size_t size() const { return std::min(threads_.size(), limit_.load(std::memory_order_relaxed)); }

    void limit(std::size_t workers) { limit_.store(workers, std::memory_order_relaxed); }

    void invite(const std::shared_ptr<ParallelJob>& job, std::size_t helpers) {
        helpers = std::min(helpers, size());
        if (helpers == 0) return;
        {
            const std::lock_guard lock(tickets_lock_);
            tickets_.push_back({job, helpers});
            waiting_tickets_.fetch_add(helpers);
        }
        if (watching_.load() == 0) wake(1);
    }

    // Takes back the tickets of `job` nobody took: once its submitter has run out of indices, a
    // worker that takes one would find nothing to do.
    void withdraw(const ParallelJob* job) {
        const std::lock_guard lock(tickets_lock_);
        const auto it = std::find_if(tickets_.begin(), tickets_.end(), [job](const Ticket& t) { return t.job.get() == job; });
        if (it == tickets_.end()) return;
        waiting_tickets_.fetch_sub(it->remaining);
        tickets_.erase(it);
    }

private:
    std::shared_ptr<ParallelJob> take_ticket() {
        if (waiting_tickets_.load() == 0) return nullptr;
        const std::lock_guard lock(tickets_lock_);
        if (tickets_.empty()) return nullptr;
        Ticket& front = tickets_.front();
        std::shared_ptr<ParallelJob> job = front.job;
        if (--front.remaining == 0) tickets_.pop_front();
        waiting_tickets_.fetch_sub(1);
        return job;
    }

    // Brings in sleepers for the tickets the watching workers will not take.
    void pass_on() {
        const std::size_t waiting = waiting_tickets_.load();
        const std::size_t watching = watching_.load();
        if (waiting > watching) wake(std::min(kWakesPerArrival, waiting - watching));
    }

    void wake(std::size_t count) {
        if (sleepers_.load() == 0) return;
        const std::lock_guard lock(sleep_mutex_);
        for (std::size_t i = 0; i < count; ++i) wake_.notify_one();
    }

    // True when a ticket came while watching.
    bool watch_for_work() {
        watching_.fetch_add(1);
        watch_for(kWatchBeforeSleep, [this] { return waiting_tickets_.load(std::memory_order_acquire) != 0; });
        watching_.fetch_sub(1);
        return waiting_tickets_.load() != 0;
    }

    // False when the pool is closing.
    bool sleep_until_work() {
        std::unique_lock lock(sleep_mutex_);
        sleepers_.fetch_add(1);
        wake_.wait(lock, [this] { return quit_.load() || waiting_tickets_.load() != 0; });
        sleepers_.fetch_sub(1);
        return !quit_.load();
    }

    void work() {
        while (true) {
            if (std::shared_ptr<ParallelJob> job = take_ticket()) {
                pass_on();
                while (job->run_next()) {
                }
                continue;
            }
            if (watch_for_work()) continue;
            if (!sleep_until_work()) return;
        }
    }

    SpinLock tickets_lock_;
    std::deque<Ticket> tickets_;
    // The sum of the tickets' `remaining`, changed under the lock and read without it. Every
    // counter the wake-ups depend on is sequentially consistent: a sleeper counts itself before it
    // looks at the tickets, a submitter counts its tickets before it looks for sleepers, so one of
    // them always sees the other.
    std::atomic<std::size_t> waiting_tickets_{0};
    std::atomic<std::size_t> watching_{0};
    std::atomic<std::size_t> sleepers_{0};
    std::atomic<bool> quit_{false};
    std::mutex sleep_mutex_;
    std::condition_variable wake_;
    std::atomic<std::size_t> limit_{std::numeric_limits<std::size_t>::max()};
    std::vector<std::thread> threads_;
};

WorkerPool& pool() {
    static WorkerPool instance;
    return instance;
}

}  // namespace

std::size_t parallel_width() { return pool().size() + 1; }

void limit_workers(std::size_t workers) { pool().limit(workers); }

void run_with_workers(const std::shared_ptr<ParallelJob>& job, std::size_t helpers) {
    pool().invite(job, helpers);
    while (job->run_next()) {
    }
    pool().withdraw(job.get());
}

}  // namespace velorim::numerics
