#pragma once

#include <chrono>
#include <string>
#include <vector>

// A program run by a test, its standard output and error read through pipes.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args = {},
                 const std::string& standardInput = {});
    // Kills the process if it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Reads standard output until a whole line arrived; throws on timeout or end of output.
    std::string ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void Signal(int signal);
    // Waits for the exit status; throws on timeout. Collects what is left of both outputs.
    int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));

    const std::string& Output() const { return output_; }
    const std::string& Errors() const { return errors_; }

private:
    void Pump(std::chrono::milliseconds timeout);

    int pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string output_;
    std::string errors_;
    size_t consumed_ = 0;
    bool exited_ = false;
};
