#pragma once

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace vendrisk {

// Runs work(part) for part 0 to parts - 1, the first on this thread and the others on threads of
// their own (on this thread too, after the first, when no more threads can be started); rethrows
// the first failure once all have ended.
template <typename Work>
void RunParts(unsigned parts, const Work& work) {
    std::vector<std::exception_ptr> failures(parts);
    const auto run = [&](unsigned part) {
        try {
            work(part);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(parts);
    unsigned started = 1;
    try {
        for (; started < parts; ++started) {
            threads.emplace_back(run, started);
        }
    } catch (const std::system_error&) {
        // The parts left over run here, after part 0.
    }
    run(0);
    for (unsigned part = started; part < parts; ++part) {
        run(part);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

}  // namespace vendrisk
