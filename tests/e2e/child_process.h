#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vendrisk::e2e {

using namespace std::chrono_literals;

// A program started by the test, found on PATH or given by path. Its output goes to `logPath`
// (or is dropped). The destructor ends it if it still runs, so a failing test leaves nothing.
class ChildProcess {
public:
    // Descriptors opened without O_CLOEXEC are inherited (e.g. Xvfb's -displayfd pipe).
    explicit ChildProcess(const std::vector<std::string>& args, const std::string& logPath = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running();
    // The exit status once it ended within `timeout` (128 + signal for a killed child).
    std::optional<int> WaitFor(std::chrono::milliseconds timeout);
    // SIGTERM, then SIGKILL if it has not ended within 5 s.
    void Kill();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

struct CommandResult {
    int status = -1;  // -1: did not end in time (it was killed)
    std::string out;  // stdout
};

// Runs a short command to its end (bounded by `timeout`) and returns its status and stdout.
CommandResult RunCommand(const std::vector<std::string>& args,
                         std::chrono::milliseconds timeout = 20s);

void SleepFor(std::chrono::milliseconds duration);

// Polls `done` every 50 ms until it returns true or `timeout` passes; returns its last answer.
template <typename Condition>
bool PollUntil(Condition done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        SleepFor(50ms);
    }
}

}  // namespace vendrisk::e2e
