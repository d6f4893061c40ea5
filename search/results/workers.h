// Threads that run work aside (reading word lists, sorting results, freeing them), kept from one task to the next.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace quorvella {

// Runs `task` on a thread of its own, or on a new one when all are busy.
void startAside(std::function<void()> task);

// Runs `f` aside; its result, or what it threw, comes through the future.
// Unlike std::async's, the future does not wait for `f` when dropped. Starting
// a thread costs more than a short list's whole search, so the threads stay
// for the next one. The search, the sort of its results and the window's list
// all run their work aside through here.
template <typename F> std::future<std::invoke_result_t<F>> runAside(F f)
{
    auto task = std::make_shared<std::packaged_task<std::invoke_result_t<F>()>>(std::move(f));
    std::future<std::invoke_result_t<F>> result = task->get_future();
    startAside([task] { (*task)(); });
    return result;
}

} // namespace quorvella
