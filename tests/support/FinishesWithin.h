#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <thread>

// Runs call on a thread of its own and waits at most limitMs for it; false
// when it has not returned by then. A call that blocks for good (opening a
// pipe nobody writes to) is left behind on its detached thread, so a test of
// something that must never block fails instead of hanging.
template <typename Call>
bool finishesWithin(int limitMs, Call call)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([done, call = std::move(call)]() mutable {
        call();
        done->set_value();
    }).detach();
    return finished.wait_for(std::chrono::milliseconds(limitMs)) == std::future_status::ready;
}
