#pragma once
// The machine's own pauses, recorded while a benchmark runs, so that a figure can be given both
// as measured and less the time in which nothing of this process could run at all.
//
// Virtual machines are paused by their host now and then (on some, for tens of milliseconds
// several times a second); an idle event loop then shows gaps as long as the pauses, and a timed
// run takes longer by their sum. One watcher thread per core, kept on that core, asks for half
// a millisecond of sleep at a time and notes each wake-up that comes more than kLate late.
//
// Two measures. The time in which every core's watcher was late at once: no thread of the
// process could run then. And one core's own pauses, for a thread known to have been on that
// core: the host also takes single cores away, and then only that core's watcher sees it. A
// watcher can also be late because the benchmark's own threads held its core; the scheduler lets
// a thread that sleeps nearly all the time in within a millisecond or two, which kLate leaves
// out, and the stall benchmark checks the measures against a handler that holds the loop for a
// known time. On a machine of one core nothing is counted.
//
// The program's own sleeps tell the same (noteLateWake, from the precise sleep's observer): a
// sleep that ends more than 2 ms after the time asked for found its core away. Such time counts
// as a pause in both measures.

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace servoprog::bench {

class HostPauses {
  public:
    using Clock = std::chrono::steady_clock;

    HostPauses() {
        cpu_set_t cores;
        CPU_ZERO(&cores);
        if (sched_getaffinity(0, sizeof cores, &cores) != 0) return;
        if (CPU_COUNT(&cores) < 2) return;
        for (int core = 0; core < CPU_SETSIZE; ++core)
            if (CPU_ISSET(core, &cores)) watchers_.push_back(std::make_unique<Watcher>(core));
    }
    HostPauses(const HostPauses&) = delete;
    HostPauses& operator=(const HostPauses&) = delete;

    // How much of [from, to] every core was paused at once, in ms. A pause that ended just now
    // is recorded once the watchers have woken from it: they are given the time to.
    double pausedMs(Clock::time_point from, Clock::time_point to) const {
        std::vector<Interval> common;
        if (!watchers_.empty()) {
            settle(to);
            common = watchers_.front()->pauses();
            for (std::size_t i = 1; i < watchers_.size(); ++i)
                common = intersect(common, watchers_[i]->pauses());
        }
        return within(unite(common, lateWakes()), from, to);
    }

    // How much of [from, to] the core `core` was paused, in ms.
    double pausedMs(Clock::time_point from, Clock::time_point to, int core) const {
        std::vector<Interval> own;
        for (const auto& w : watchers_)
            if (w->core() == core) {
                settle(to);
                own = w->pauses();
            }
        return within(unite(own, lateWakes()), from, to);
    }

    // A sleep of the program's asked to end at `asked` and ended at `woken`.
    void noteLateWake(Clock::time_point asked, Clock::time_point woken) {
        std::lock_guard<std::mutex> lock(mutex_);
        late_.push_back({asked, woken});
    }

    std::size_t cores() const { return watchers_.size(); }

  private:
    static constexpr auto kSleep = std::chrono::microseconds(500);
    static constexpr auto kLate = std::chrono::milliseconds(2);
    static constexpr auto kSettle = std::chrono::milliseconds(4);

    struct Interval {
        Clock::time_point from, to;
    };

    static void settle(Clock::time_point to) {
        if (Clock::now() - to < kSettle) std::this_thread::sleep_for(kSettle);
    }

    static double within(const std::vector<Interval>& pauses, Clock::time_point from, Clock::time_point to) {
        double ms = 0;
        for (const auto& p : pauses) {
            const auto a = std::max(p.from, from), b = std::min(p.to, to);
            if (b > a) ms += std::chrono::duration<double, std::milli>(b - a).count();
        }
        return ms;
    }

    std::vector<Interval> lateWakes() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return late_;
    }

    // Both lists are in time order; so is the result, its overlapping intervals joined.
    static std::vector<Interval> unite(const std::vector<Interval>& a, const std::vector<Interval>& b) {
        std::vector<Interval> all;
        std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(all),
                   [](const Interval& x, const Interval& y) { return x.from < y.from; });
        std::vector<Interval> joined;
        for (const Interval& i : all)
            if (!joined.empty() && i.from <= joined.back().to)
                joined.back().to = std::max(joined.back().to, i.to);
            else
                joined.push_back(i);
        return joined;
    }

    // Both lists are in time order and their intervals do not overlap.
    static std::vector<Interval> intersect(const std::vector<Interval>& a, const std::vector<Interval>& b) {
        std::vector<Interval> both;
        std::size_t i = 0, j = 0;
        while (i < a.size() && j < b.size()) {
            const auto from = std::max(a[i].from, b[j].from), to = std::min(a[i].to, b[j].to);
            if (from < to) both.push_back({from, to});
            if (a[i].to < b[j].to)
                ++i;
            else
                ++j;
        }
        return both;
    }

    class Watcher {
      public:
        explicit Watcher(int core) : core_(core), thread_([this] { watch(); }) {}
        ~Watcher() {
            stop_ = true;
            thread_.join();
        }

        int core() const { return core_; }

        std::vector<Interval> pauses() const {
            std::lock_guard<std::mutex> lock(mutex_);
            return pauses_;
        }

      private:
        void watch() {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(core_, &set);
            pthread_setaffinity_np(pthread_self(), sizeof set, &set);
            auto last = Clock::now();
            while (!stop_) {
                std::this_thread::sleep_for(kSleep);
                const auto now = Clock::now();
                if (now - last > kSleep + kLate) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    pauses_.push_back({last + kSleep, now});
                }
                last = now;
            }
        }

        const int core_;
        std::atomic<bool> stop_{false};
        mutable std::mutex mutex_;
        std::vector<Interval> pauses_;
        std::thread thread_;  // last: starts once the rest is ready
    };

    std::vector<std::unique_ptr<Watcher>> watchers_;
    mutable std::mutex mutex_;
    std::vector<Interval> late_;  // the program's late wake-ups, in time order
};

}  // namespace servoprog::bench
