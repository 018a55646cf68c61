#pragma once

// A private PostgreSQL server for the whole test program: its own data folder in a temp folder,
// loopback only, on a free port, started by the first test that needs it and stopped when the
// program's tests end. The server refuses to run as root: under root it runs as the system's
// postgres user. It also dies with the test process (parent-death signal, set after the change
// of user, which would clear it).

#include "support/ChildProcess.h"
#include "support/PrivateMariaDb.h"
#include "support/PrivateServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace TarelBarcode::Testing {

class PrivatePostgres {
public:
    static constexpr std::chrono::seconds StartBudget{300};

    static PrivatePostgres* Instance(std::string* whyNot = nullptr);

    int Port() const { return port_; }
    const std::filesystem::path& Folder() const { return folder_.Path(); }

    // Runs SQL as the server's superuser over its socket, stopping at the first error; the client's
    // unaligned, header-less output goes to *output.
    bool Run(const std::string& sql, std::string* output = nullptr, const std::string& database = "postgres") const
    {
        const std::string script = (folder_.Path() / "script.sql").string();
        const std::string out = (folder_.Path() / "client.out").string();
        std::ofstream(script, std::ios::trunc) << sql;
        std::ofstream(out, std::ios::trunc).close();
        const int rc =
            RunProgram({bin_ + "/psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", folder_.Path().string(),
                        "-p", std::to_string(port_), "-U", "postgres", "-d", database, "-f", script},
                       out);
        if (output) {
            std::ifstream in(out);
            std::stringstream s;
            s << in.rdbuf();
            *output = s.str();
        }
        return rc == 0;
    }

    // A client of the server's own, logged in over TCP as user, that runs sql until it ends or is
    // stopped: another workstation's session.
    ChildProcess Client(const std::string& user, const std::string& password, const std::string& database,
                        const std::string& sql) const
    {
        setenv("PGPASSWORD", password.c_str(), 1);
        ChildProcess p({bin_ + "/psql", "-X", "-q", "-h", "127.0.0.1", "-p", std::to_string(port_), "-U", user, "-d",
                        database, "-c", sql},
                       (folder_.Path() / "session.log").string());
        unsetenv("PGPASSWORD");
        return p;
    }

    ~PrivatePostgres()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGINT);  // the fast shutdown
        for (int i = 0; i < 1000 && waitpid(pid_, nullptr, WNOHANG) != pid_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, WNOHANG);
    }

private:
    friend class ServerEnvironment<PrivatePostgres>;

    PrivatePostgres() : folder_("tarel-postgres")
    {
        const auto started = std::chrono::steady_clock::now();
        const auto left = [&] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                StartBudget - (std::chrono::steady_clock::now() - started));
        };
        const auto waited = [&] {
            char text[64];
            std::snprintf(text, sizeof text, " after %.1f s (budget %lld s)",
                          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                          static_cast<long long>(StartBudget.count()));
            return std::string(text);
        };
        bin_ = ServerPrograms();
        if (bin_.empty()) {
            error_ = "no PostgreSQL server programs in /usr/lib/postgresql/*/bin (Debian package postgresql)";
            return;
        }
        if (folder_.Path().empty()) {
            error_ = "no temp folder";
            return;
        }
        if (geteuid() == 0) {
            const passwd* user = getpwnam("postgres");
            if (!user) {
                error_ = "no postgres user to run the server as";
                return;
            }
            uid_ = user->pw_uid;
            gid_ = user->pw_gid;
            if (chown(folder_.Path().c_str(), uid_, gid_) != 0) {
                error_ = "cannot give the data folder to postgres";
                return;
            }
        }
        const std::string data = (folder_.Path() / "data").string();
        const std::string log = (folder_.Path() / "server.log").string();
        // Passwords over TCP, as a workstation logs in; the superuser's own client over the socket.
        pid_t initdb = Start({bin_ + "/initdb", "-D", data, "-U", "postgres", "-E", "UTF8", "--locale=C.UTF-8",
                              "--auth-local=trust", "--auth-host=scram-sha-256", "--no-sync"},
                             log, SIGKILL);
        const int made = Wait(initdb, left());
        if (made != 0) {
            error_ = std::string(made < 0 ? "initdb did not finish" : "initdb failed") + waited() + ": " + LogTail(log);
            return;
        }
        port_ = FreeLoopbackPort();
        if (port_ <= 0) {
            error_ = "no free loopback port";
            return;
        }
        // The immediate shutdown when the test program dies, so no backend outlives it.
        pid_ = Start({bin_ + "/postgres", "-D", data, "-p", std::to_string(port_), "-k", folder_.Path().string(), "-c",
                      "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c", "shared_buffers=16MB", "-c",
                      "log_statement=all"},
                     log, SIGQUIT);
        if (pid_ <= 0) {
            error_ = "postgres could not start";
            return;
        }
        bool died = false;
        const bool up = WaitUntil(
            [&] {
                if (waitpid(pid_, nullptr, WNOHANG) == pid_) return died = true;
                return RunProgram({bin_ + "/pg_isready", "-q", "-h", "127.0.0.1", "-p", std::to_string(port_)}) == 0;
            },
            std::max(left(), std::chrono::milliseconds(0)));
        if (!up || died) {
            error_ = std::string(died ? "postgres ended" : "postgres did not answer") + waited() + ": " + LogTail(log);
            if (!died) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
            pid_ = -1;
        }
    }

    // The newest server's programs, as Debian installs them.
    static std::string ServerPrograms()
    {
        std::string best;
        int bestVersion = 0;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored)) {
            const int version = std::atoi(entry.path().filename().c_str());
            if (version > bestVersion && access((entry.path() / "bin/postgres").c_str(), X_OK) == 0) {
                bestVersion = version;
                best = (entry.path() / "bin").string();
            }
        }
        return best;
    }

    // Starts a server program as the server's user, its output appended to the log.
    pid_t Start(const std::vector<std::string>& argv, const std::string& log, int deathSignal) const
    {
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const pid_t parent = getpid();
        const uid_t uid = uid_;
        const gid_t gid = gid_;
        const pid_t pid = fork();
        if (pid != 0) return pid;
        // Only async-signal-safe calls between fork and exec: the test program has threads.
        if (uid != uid_t(-1) && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(126);
        prctl(PR_SET_PDEATHSIG, deathSignal);
        if (getppid() != parent) _exit(127);  // the test already ended
        setpgid(0, 0);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (in >= 0 && out >= 0 && dup2(in, 0) >= 0 && dup2(out, 1) >= 0 && dup2(out, 2) >= 0)
            execve(args[0], args.data(), environ);
        _exit(127);
    }

    // The program's exit code; -1 when it did not end in time (it is then killed).
    static int Wait(pid_t pid, std::chrono::milliseconds limit)
    {
        if (pid <= 0) return -1;
        int status = 0;
        if (!WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit)) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempFolder folder_;
    std::string bin_;
    std::string error_;
    uid_t uid_ = uid_t(-1);
    gid_t gid_ = gid_t(-1);
    int port_ = -1;
    pid_t pid_ = -1;
};

// Registered before the tests run, so its end comes with theirs.
inline auto& RegisteredPostgres = ServerEnvironment<PrivatePostgres>::Shared();

inline PrivatePostgres* PrivatePostgres::Instance(std::string* whyNot)
{
    return ServerEnvironment<PrivatePostgres>::Shared().Get(whyNot);
}

}  // namespace TarelBarcode::Testing
