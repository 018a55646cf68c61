#pragma once

// Starting and stopping the real services a test needs (schedulers, pty pairs), by process id.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace TarelBarcode::Testing {

// The full path of a program on PATH or in the system folders; empty when there is none.
inline std::string FindProgram(const std::string& name)
{
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/sbin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = path.find(':', start);
        const std::string dir = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty()) {
            const auto candidate = std::filesystem::path(dir) / name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        }
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}

// A child process, stopped and reaped when the object goes. It also dies with the thread that
// started it (parent-death signal), so a test program that is killed leaves no service behind.
class ChildProcess {
public:
    ChildProcess() = default;
    // Its output is appended to outputFile.
    explicit ChildProcess(const std::vector<std::string>& argv, const std::string& outputFile = "/dev/null")
    {
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const pid_t parent = getpid();
        // A pipe closed by a successful exec tells a program that could not start from one that did.
        int report[2];
        if (pipe2(report, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls between fork and exec: the test program has threads.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            const int in = open("/dev/null", O_RDONLY);
            const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (in >= 0 && out >= 0 && dup2(in, 0) >= 0 && dup2(out, 1) >= 0 && dup2(out, 2) >= 0)
                execve(args[0], args.data(), environ);
            const int error = errno;
            [[maybe_unused]] auto n = write(report[1], &error, sizeof error);
            _exit(127);
        }
        close(report[1]);
        int error = 0;
        if (pid_ > 0 && read(report[0], &error, sizeof error) > 0) {
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        close(report[0]);
    }
    ~ChildProcess() { Stop(); }
    ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
    ChildProcess& operator=(ChildProcess&& other) noexcept
    {
        if (this != &other) {
            Stop();
            pid_ = other.pid_;
            other.pid_ = -1;
        }
        return *this;
    }

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // True once the process has ended (it is then reaped).
    bool Exited()
    {
        if (pid_ <= 0) return true;
        if (waitpid(pid_, nullptr, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }

    // Waits for the exit and gives the exit code; -1 when it did not end in time (it is then stopped).
    int Wait(std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        if (pid_ <= 0) return -1;
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() > end) {
                Stop();
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    void Stop()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 250; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// Runs a program to its end; its exit code, or -1 when it could not start or hung.
inline int RunProgram(const std::vector<std::string>& argv, const std::string& outputFile = "/dev/null")
{
    ChildProcess p(argv, outputFile);
    return p.Started() ? p.Wait() : -1;
}

inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A fresh folder in the system's temp folder, removed with its contents when the object goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "tarel")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace TarelBarcode::Testing
