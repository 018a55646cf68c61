#pragma once

// A private MariaDB server for the whole test program: its own data folder in a temp folder,
// loopback only, on a free port, started by the first test that needs it and stopped when the
// program's tests end (a GoogleTest environment). The server also dies with the test process
// (parent-death signal), when the test crashes.

#include "support/ChildProcess.h"
#include "support/PrivateServer.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace TarelBarcode::Testing {

// A port on 127.0.0.1 that nothing listens on at this moment.
inline int FreeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

class PrivateMariaDb {
public:
    // The time making the data folder and starting the server may take together: on a machine
    // busy with a parallel build and test run either step alone has taken over 30 s.
    static constexpr std::chrono::seconds StartBudget{300};

    // The one server of this program, or null with the reason it could not start (a failed
    // start is not tried again).
    static PrivateMariaDb* Instance(std::string* whyNot = nullptr);

    int Port() const { return port_; }
    const std::string& Socket() const { return socket_; }

    // Runs SQL as the server's root user over its socket; the client's output goes to *output.
    bool Run(const std::string& sql, std::string* output = nullptr) const
    {
        const std::string script = (folder_.Path() / "script.sql").string();
        const std::string out = (folder_.Path() / "client.out").string();
        std::ofstream(script, std::ios::trunc) << sql;
        std::ofstream(out, std::ios::trunc).close();
        const int rc = RunProgram({client_, "--no-defaults", "--socket=" + socket_, "-uroot", "--batch",
                                   "--skip-column-names", "-e", "source " + script},
                                  out);
        if (output) {
            std::ifstream in(out);
            std::stringstream s;
            s << in.rdbuf();
            *output = s.str();
        }
        return rc == 0;
    }

    ~PrivateMariaDb()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 500 && waitpid(pid_, nullptr, WNOHANG) != pid_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, WNOHANG);
    }

private:
    friend class ServerEnvironment<PrivateMariaDb>;

    PrivateMariaDb() : folder_("tarel-mariadb")
    {
        const auto started = std::chrono::steady_clock::now();
        const auto left = [&] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                StartBudget - (std::chrono::steady_clock::now() - started));
        };
        // How long the start has taken so far, for the failure's message.
        const auto waited = [&] {
            char text[64];
            std::snprintf(text, sizeof text, " after %.1f s (budget %lld s)",
                          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                          static_cast<long long>(StartBudget.count()));
            return std::string(text);
        };
        const std::string server = FindProgram("mariadbd");
        const std::string install = FindProgram("mariadb-install-db");
        client_ = FindProgram("mariadb");
        const std::string admin = FindProgram("mariadb-admin");
        if (server.empty() || install.empty() || client_.empty() || admin.empty()) {
            error_ =
                "mariadbd, mariadb-install-db, mariadb or mariadb-admin is missing (Debian package mariadb-server)";
            return;
        }
        if (folder_.Path().empty()) {
            error_ = "no temp folder";
            return;
        }
        const auto data = folder_.Path() / "data";
        // A temp folder of its own: servers of parallel tests would clash on the system's.
        const auto tmp = folder_.Path() / "tmp";
        std::filesystem::create_directories(tmp);
        const std::string log = (folder_.Path() / "server.log").string();
        socket_ = (folder_.Path() / "server.sock").string();
        // Root runs the server as root: a change of user would clear the parent-death signal.
        ChildProcess installer({install, "--no-defaults", "--datadir=" + data.string(), "--tmpdir=" + tmp.string(),
                                "--user=root", "--auth-root-authentication-method=normal", "--skip-test-db"},
                               log);
        const int installed = installer.Started() ? installer.Wait(left()) : 127;
        if (installed != 0) {
            error_ = std::string(installed < 0 ? "mariadb-install-db did not finish" : "mariadb-install-db failed")
                + waited() + ": " + LogTail(log);
            return;
        }
        port_ = FreeLoopbackPort();
        if (port_ <= 0) {
            error_ = "no free loopback port";
            return;
        }
        const std::vector<std::string> argv{server,
                                            "--no-defaults",
                                            "--datadir=" + data.string(),
                                            "--tmpdir=" + tmp.string(),
                                            "--socket=" + socket_,
                                            "--port=" + std::to_string(port_),
                                            "--bind-address=127.0.0.1",
                                            "--user=root",
                                            "--pid-file=" + (folder_.Path() / "server.pid").string(),
                                            "--log-error=" + log,
                                            "--skip-log-bin",
                                            "--skip-name-resolve",
                                            "--innodb-buffer-pool-size=16M"};
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(1);  // the test already ended
            setpgid(0, 0);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        if (pid_ < 0) {
            error_ = "fork failed";
            return;
        }
        bool died = false;
        const bool up = WaitUntil(
            [&] {
                if (waitpid(pid_, nullptr, WNOHANG) == pid_) return died = true;  // stop waiting
                return RunProgram({admin, "--no-defaults", "--socket=" + socket_, "-uroot", "ping"}) == 0;
            },
            std::max(left(), std::chrono::milliseconds(0)));
        if (!up || died) {
            error_ = std::string(died ? "mariadbd ended" : "mariadbd did not answer") + waited() + ": " + LogTail(log);
            if (!died) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
            pid_ = -1;
        }
    }

    TempFolder folder_;
    std::string client_;
    std::string socket_;
    std::string error_;
    int port_ = -1;
    pid_t pid_ = -1;
};

// Registered before the tests run, so its end comes with theirs.
inline auto& RegisteredMariaDb = ServerEnvironment<PrivateMariaDb>::Shared();

inline PrivateMariaDb* PrivateMariaDb::Instance(std::string* whyNot)
{
    return ServerEnvironment<PrivateMariaDb>::Shared().Get(whyNot);
}

}  // namespace TarelBarcode::Testing
