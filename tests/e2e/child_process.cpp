/*
 * Starts test programs with posix_spawnp in their own process group, with stdin from /dev/null and
 * stdout and stderr sent to a given descriptor or to /dev/null. ChildProcess keeps the pid and
 * caches the decoded status once waitpid reaps the child, so WaitFor, Running and Kill may be
 * called repeatedly and in any order, and the destructor's Kill does nothing for an ended child.
 * RunCommand reads a short command's stdout through a pipe until the pipe closes or a deadline
 * passes, then reaps the command. Statuses are the exit code, or 128 plus the signal number.
 */
#include "tests/e2e/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

#include "classes/unique_fd.h"

extern char** environ;

namespace vendrisk::e2e {
namespace {

// A child killed by SIGKILL (signal 9) gives 128 + 9 = 137; one that called exit(3) gives 3.
int DecodeStatus(int raw) {
    if (WIFEXITED(raw)) {
        return WEXITSTATUS(raw);
    }
    return 128 + WTERMSIG(raw);
}

// Spawns `args` with stdin from /dev/null and stdout/stderr as given (-1: /dev/null).
pid_t Spawn(const std::vector<std::string>& args, int outFd, int errFd) {
    // The argv pointers point into the strings of `args`, so `args` must stay alive until
    // posix_spawnp returns.
    std::vector<char*> argv;
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    if (errFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // Its own process group, so that killing it reaches whatever it started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // A process group of 0 makes the child's group id equal to its own pid, which is why Kill and
    // RunCommand signal -pid to reach the whole group.
    posix_spawnattr_setpgroup(&attributes, 0);

    pid_t pid = -1;
    // posix_spawnp searches PATH when argv[0] has no slash, and it returns the error number
    // instead of setting errno.
    const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        throw std::runtime_error("cannot start " + args[0]);
    }
    return pid;
}

}  // namespace

void SleepFor(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

ChildProcess::ChildProcess(const std::vector<std::string>& args, const std::string& logPath) {
    UniqueFd log;
    if (!logPath.empty()) {
        log.Reset(::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    }
    // The same log descriptor is passed for both streams, so stdout and stderr are written into
    // one file.
    pid_ = Spawn(args, log.Get(), log.Get());
}

ChildProcess::~ChildProcess() {
    Kill();
}

bool ChildProcess::Running() {
    // A zero timeout makes PollUntil check waitpid once, without sleeping.
    return !WaitFor(0ms).has_value();
}

std::optional<int> ChildProcess::WaitFor(std::chrono::milliseconds timeout) {
    if (status_) {
        return status_;
    }
    PollUntil(
        [this] {
            int raw = 0;
            // With WNOHANG, waitpid returns 0 while the child still runs. The status is stored
            // because a reaped pid cannot be waited for a second time.
            const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
            if (done == pid_) {
                status_ = DecodeStatus(raw);
            }
            return status_.has_value();
        },
        timeout);
    return status_;
}

void ChildProcess::Kill() {
    if (pid_ <= 0 || status_) {
        return;
    }
    // Asked first, so that Xvfb takes its lock file away; forced when it does not end.
    ::kill(-pid_, SIGTERM);
    if (WaitFor(5s)) {
        return;
    }
    ::kill(-pid_, SIGKILL);
    int raw = 0;
    // This waitpid blocks, since after SIGKILL the child is sure to end.
    if (::waitpid(pid_, &raw, 0) == pid_) {
        status_ = DecodeStatus(raw);
    }
}

CommandResult RunCommand(const std::vector<std::string>& args, std::chrono::milliseconds timeout) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    UniqueFd readEnd(fds[0]);
    UniqueFd writeEnd(fds[1]);
    const pid_t pid = Spawn(args, writeEnd.Get(), -1);
    // Only the child's copy of the write end may stay open; otherwise read would never return 0
    // and every call would run until the deadline.
    writeEnd.Reset();

    CommandResult result;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) {
            timedOut = true;
            break;
        }
        pollfd readable{readEnd.Get(), POLLIN, 0};
        // Each poll waits only for the time that is left: with a 20 s timeout and 19.9 s already
        // gone, it waits 100 ms.
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            timedOut = true;
            break;
        }
        char buffer[4096];
        const ssize_t got = ::read(readEnd.Get(), buffer, sizeof buffer);
        if (got <= 0) {
            break;  // the command closed its output: it is ending
        }
        result.out.append(buffer, static_cast<std::size_t>(got));
    }
    readEnd.Reset();
    if (timedOut) {
        ::kill(-pid, SIGKILL);
    }
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    // A command that timed out is reported as -1 rather than as 137.
    result.status = timedOut ? -1 : DecodeStatus(raw);
    return result;
}

}  // namespace vendrisk::e2e
