#pragma once
// The threads that parse and encode a chat store's conversations side by side: one fewer than
// the machine has cores, most of them giving way to the UI loop. The chat store (chat_store.h)
// reads and writes large stores through them.
#include <functional>
#include <memory>
#include <vector>

namespace velto::store_workers {

// `work` gives what keeps an item's result; it is called for the first result of each item.
void runSideBySide(size_t count, std::function<std::function<void()>(size_t)> work);

// Runs `work(i)` for every i below `count` on the store's workers and the calling thread, and
// gives the results once each item has run to its end once. Each thread takes one item at a
// time. On a busy machine a worker at the idle policy can be kept off its core for a long
// while in the middle of an item, so once no item is left to take, the threads that are free
// run again the items still under way, and the first result of each is kept. `work` must
// hold whatever it reads: a late run on a held-off worker can end after this has returned,
// and its result is then dropped. The first exception thrown is thrown again here.
template <typename Result>
std::vector<Result> sideBySide(size_t count, std::function<Result(size_t)> work) {
    auto results = std::make_shared<std::vector<Result>>(count);
    runSideBySide(count, [results, work = std::move(work)](size_t i) -> std::function<void()> {
        auto made = std::make_shared<Result>(work(i));
        return [results, made, i] { (*results)[i] = std::move(*made); };
    });
    return std::move(*results);
}

}  // namespace velto::store_workers
