#pragma once

// A private MariaDB server for the whole test process: its own data folder in a temp folder,
// loopback only, on a free port, started on first use. The server dies with the test process
// (parent-death signal), also when the test crashes.

#include "support/ChildProcess.h"

#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>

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
    // The one server of this process, or null with the reason it could not start.
    static PrivateMariaDb* Instance(std::string* whyNot = nullptr)
    {
        static std::unique_ptr<PrivateMariaDb> instance(new PrivateMariaDb());
        if (!instance->error_.empty()) {
            if (whyNot) *whyNot = instance->error_;
            return nullptr;
        }
        return instance.get();
    }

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
    PrivateMariaDb() : folder_("tarel-mariadb")
    {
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
        if (RunProgram({install, "--no-defaults", "--datadir=" + data.string(), "--tmpdir=" + tmp.string(),
                        "--user=root", "--auth-root-authentication-method=normal", "--skip-test-db"},
                       log)
            != 0) {
            error_ = "mariadb-install-db failed: " + Tail(log);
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
            std::chrono::seconds(60));
        if (!up || died) {
            error_ = "mariadbd did not start: " + Tail(log);
            if (!died) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
            pid_ = -1;
        }
    }

    // The end of a log, since the folder that holds it goes with the test.
    static std::string Tail(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        const std::string text = s.str();
        return text.size() > 1500 ? text.substr(text.size() - 1500) : text;
    }

    TempFolder folder_;
    std::string client_;
    std::string socket_;
    std::string error_;
    int port_ = -1;
    pid_t pid_ = -1;
};

}  // namespace TarelBarcode::Testing
