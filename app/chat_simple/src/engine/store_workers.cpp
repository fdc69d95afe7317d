#include "chat_simple/src/engine/store_workers.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace velto::store_workers {

namespace {

// The threads that parse and encode conversations side by side: one fewer than the machine has
// cores, so the UI loop keeps a core while a large store is read or written. A read or a write
// itself runs on Qt's pool at the normal policy, since its own steps (splitting the file,
// writing it) run one after another and a starved thread would hold up the whole job. The
// application waits for the workers as it ends, as it does for Qt's own pool, so that none
// runs on while the program is taken down.
QThreadPool& storeWorkers() {
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        made->setThreadPriority(QThread::LowPriority);
        qAddPostRoutine([] { storeWorkers().waitForDone(); });
        return made;
    }();
    return *pool;
}

// The store's workers give way to the UI loop: a large read or write keeps every core busy, and
// the loop must still get a core within a frame. Linux ignores Qt's priorities for normal
// threads, and a merely lower niceness still lets a worker keep its core until the next tick
// when the loop wakes. So there most threads of the store's pool take the idle policy, once, at
// their first task: the scheduler counts their cores as free, and a waking UI thread takes one
// at once. A few keep the normal policy at a lower niceness, so that the work still moves on
// a machine that other programs keep busy, where idle threads get next to no time.
void giveWayToTheLoop() {
#ifdef Q_OS_LINUX
    static std::atomic<int> steady = 0;
    // A steady thread that ends leaves its place to the next thread.
    struct Policy {
        bool held = false;
        ~Policy() {
            if (held) --steady;
        }
    };
    thread_local Policy policy;
    thread_local const bool chosen = [] {
        if (QThread::currentThread()->priority() != QThread::LowPriority) return false;
        const auto thread = pid_t(syscall(SYS_gettid));
        const int steadyThreads = std::max(1, QThread::idealThreadCount() / 4);
        if (steady.fetch_add(1) < steadyThreads) {
            policy.held = true;
            errno = 0;
            const int now = getpriority(PRIO_PROCESS, id_t(thread));
            return errno == 0 && setpriority(PRIO_PROCESS, id_t(thread), std::min(19, now + 5)) == 0;
        }
        --steady;
        sched_param none{};
        none.sched_priority = 0;
        return sched_setscheduler(thread, SCHED_IDLE, &none) == 0;
    }();
    (void)chosen;
#endif
}

}  // namespace

void runSideBySide(size_t count, std::function<std::function<void()>(size_t)> work) {
    struct Shared {
        std::function<std::function<void()>(size_t)> work;
        size_t count = 0;
        std::atomic<size_t> next = 0;
        std::atomic<size_t> again = 0;
        std::mutex lock;
        std::condition_variable allDone;
        std::vector<char> done;
        size_t remaining = 0;
        std::exception_ptr error;

        bool isDone(size_t i) {
            const std::lock_guard held(lock);
            return done[i] != 0;
        }
        void finish(size_t i) {
            std::function<void()> keep;
            std::exception_ptr failed;
            try {
                keep = work(i);
            } catch (...) {
                failed = std::current_exception();
            }
            const std::lock_guard held(lock);
            if (done[i]) return;
            done[i] = 1;
            if (keep) keep();
            if (failed && !error) error = failed;
            if (--remaining == 0) allDone.notify_all();
        }
        void take() {
            for (size_t i = next++; i < count; i = next++) finish(i);
            // Each free thread starts at another item, so that they spread over those left.
            const size_t from = again++;
            for (size_t k = 0; k < count; ++k) {
                if (!isDone((from + k) % count)) finish((from + k) % count);
            }
        }
    };
    if (count == 0) return;
    auto shared = std::make_shared<Shared>();
    shared->work = std::move(work);
    shared->count = count;
    shared->done.assign(count, 0);
    shared->remaining = count;
    const size_t helpers = std::min(count - 1, size_t(storeWorkers().maxThreadCount()));
    for (size_t n = 0; n < helpers; ++n) {
        storeWorkers().start([shared] {
            giveWayToTheLoop();
            shared->take();
        });
    }
    shared->take();
    std::unique_lock held(shared->lock);
    shared->allDone.wait(held, [&] { return shared->remaining == 0; });
    if (shared->error) std::rethrow_exception(shared->error);
}

}  // namespace velto::store_workers
