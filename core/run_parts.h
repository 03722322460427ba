#pragma once

#include <exception>
#include <thread>
#include <vector>

namespace vendrisk {

// Runs work(part) for part 0 to parts - 1, the first on this thread and the others on threads of
// their own; rethrows the first failure once all have ended.
template <typename Work>
void RunParts(unsigned parts, const Work& work) {
    std::vector<std::exception_ptr> failures(parts);
    std::vector<std::thread> threads;
    threads.reserve(parts);
    for (unsigned part = 1; part < parts; ++part) {
        threads.emplace_back([&, part] {
            try {
                work(part);
            } catch (...) {
                failures[part] = std::current_exception();
            }
        });
    }
    try {
        work(0);
    } catch (...) {
        failures[0] = std::current_exception();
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
