/*
 * Runs a program with posix_spawn, with its standard input, output and error connected to pipes.
 * The constructor writes the whole input and closes that pipe, so the child sees end of input.
 * Pump moves whatever output is ready into output_ and errors_. ReadLine and Wait call Pump
 * repeatedly until they have a line, the process has ended or a deadline has passed. The
 * destructor kills and reaps a child that Wait has not seen end.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

// Every end is close-on-exec, so the child keeps only the copies dup2 places at 0, 1 and 2.
void Pipe(int fds[2]) {
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& standardInput) {
    int in[2], out[2], err[2];
    Pipe(in);
    Pipe(out);
    Pipe(err);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // argv[0] is the program path, and the list ends with a null pointer as exec requires.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends, so the output pipes report end of file once the child
    // and its copies are gone.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (error != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(error));
    }
    // Writing to a child that has already exited would otherwise raise SIGPIPE and end the test
    // run. With it ignored, write just fails. This setting applies to the whole process.
    signal(SIGPIPE, SIG_IGN);
    if (!standardInput.empty()) {
        [[maybe_unused]] const ssize_t written =
            write(in[1], standardInput.data(), standardInput.size());
    }
    close(in[1]);
    out_ = out[0];
    err_ = err[0];
}

ChildProcess::~ChildProcess() {
    // Only a child that Wait has not reaped is killed here, then reaped so no zombie is left.
    if (!exited_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) {
        close(out_);
    }
    if (err_ >= 0) {
        close(err_);
    }
}

void ChildProcess::Pump(std::chrono::milliseconds timeout) {
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    // On timeout or a poll error, nothing is read.
    if (poll(fds, 2, static_cast<int>(timeout.count())) <= 0) {
        return;
    }
    char buffer[4096];
    for (auto& fd : fds) {
        // Poll ignores a descriptor of -1, and POLLHUP counts as readable, so the read that
        // returns 0 closes the pipe.
        if (fd.fd >= 0 && (fd.revents & (POLLIN | POLLHUP))) {
            const ssize_t n = read(fd.fd, buffer, sizeof buffer);
            if (n > 0) {
                (fd.fd == out_ ? output_ : errors_).append(buffer, static_cast<size_t>(n));
            } else if (n == 0) {
                // End of file closes that pipe and marks it -1, so later polls skip it.
                close(fd.fd);
                (fd.fd == out_ ? out_ : err_) = -1;
            }
        }
    }
}

// consumed_ marks where the next line starts in output_, so Output still returns everything. For
// example, output "a\nb" returns "a", leaves consumed_ at 2, and b waits for its newline.
std::string ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const size_t end = output_.find('\n', consumed_);
        if (end != std::string::npos) {
            std::string line = output_.substr(consumed_, end - consumed_);
            consumed_ = end + 1;
            return line;
        }
        // Fails when output has closed with no whole line left or the deadline has passed, and
        // puts the error text in the message.
        if (out_ < 0 || std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("no line on standard output; errors: " + errors_);
        }
        Pump(std::chrono::milliseconds(50));
    }
}

void ChildProcess::Signal(int signal) {
    kill(pid_, signal);
}

// Checks with WNOHANG and keeps reading the pipes meanwhile, so a child blocked on a full pipe can
// still finish.
int ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("the process did not end in time");
        }
        Pump(std::chrono::milliseconds(20));
    }
    exited_ = true;
    // After the exit, both pipes are drained until each reaches end of file.
    while (out_ >= 0 || err_ >= 0) {
        Pump(std::chrono::milliseconds(100));
    }
    // A process ended by a signal reports 128 plus the signal number, like a shell; SIGKILL gives
    // 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
