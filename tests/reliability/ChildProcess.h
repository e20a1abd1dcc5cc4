// A program started with posix_spawn, its stdout on a pipe the test reads and its stderr in a
// file (kept for the failure message). The test kills it whenever it likes; finish() reaps it
// and reads what it had written before it died. Owns the pid until finish() or destruction
// (which kills a child still running, so a failed assertion never leaves one behind).
#pragma once

#include <poll.h>
#include <chrono>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace reliability {

class ChildProcess {
public:
    // argv[0] is the program's path. False (and errorText() says why) when it could not start.
    bool start(const std::vector<std::string>& argv, const std::string& stderrFile) {
        stderrFile_ = stderrFile;
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return fail("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            pid_ = -1;
            errno = rc;
            return fail("posix_spawn " + argv[0]);
        }
        out_ = fds[0];
        return true;
    }

    void kill() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
    }

    // Reads the child's stdout until a whole line has come or the timeout passes; true when a
    // line came. What was read is kept for output().
    bool waitForLine(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        char buffer[256];
        while (out_ >= 0 && early_.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{out_, POLLIN, 0};
            const int ready = ::poll(&p, 1, int(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            early_.append(buffer, std::size_t(n));
        }
        return early_.find('\n') != std::string::npos;
    }

    // Waits for the child to end, reads its whole stdout, and returns its wait status.
    int finish() {
        std::string text = std::move(early_);
        early_.clear();
        char buffer[4096];
        for (ssize_t n; out_ >= 0 && (n = ::read(out_, buffer, sizeof buffer)) != 0;) {
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            text.append(buffer, std::size_t(n));
        }
        output_ = std::move(text);
        int status = 0;
        if (pid_ > 0) waitpid(pid_, &status, 0);
        pid_ = -1;
        closeOut();
        return status;
    }

    const std::string& output() const { return output_; }
    std::string errorText() const {
        if (!error_.empty()) return error_;
        std::ifstream in(stderrFile_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    ~ChildProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        closeOut();
    }

private:
    bool fail(const std::string& what) {
        error_ = what + ": " + std::strerror(errno);
        return false;
    }
    void closeOut() {
        if (out_ >= 0) ::close(out_);
        out_ = -1;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string stderrFile_;
    std::string output_;
    std::string early_;  // stdout read by waitForLine, before finish()
    std::string error_;
};

}  // namespace reliability
