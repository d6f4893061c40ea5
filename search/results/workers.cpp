// Threads that run work aside (reading word lists, sorting results, freeing them), kept from one task to the next.
#include "workers.h"

#include <QThreadPool>
#include <atomic>
#include <pthread.h>
#include <thread>

namespace quorvella {

namespace {

QThreadPool &threads()
{
    // A search uses two at a time, as does the sort of its results, and the
    // window's list one to free them; a few more serve searches run side by side.
    static QThreadPool pool;
    static const bool sized = (pool.setMaxThreadCount(8), true);
    (void)sized;
    return pool;
}

// A process forked from this one has none of the pool's threads, though
// the pool still counts them as idle: it starts threads of its own.
std::atomic<bool> forked{false};
const int watchFork = pthread_atfork(nullptr, nullptr, [] { forked = true; });

} // namespace

void startAside(std::function<void()> task)
{
    (void)watchFork;
    // A task never waits for a free thread: the one that started it may be
    // waiting for it in turn.
    if (forked || !threads().tryStart(task))
        std::thread(std::move(task)).detach();
}

} // namespace quorvella
