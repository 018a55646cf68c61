#pragma once

// A private print scheduler in a temp folder for the whole test process, reached through its own
// socket (CUPS_SERVER), with raw queues pointing at loopback printers. Started on first use; a
// scheduler that can't start is the tests' failure, with the reason.

#include "support/ChildProcess.h"

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace TarelBarcode::Testing {

class PrivateCups {
public:
    // The one scheduler of this process, or null with the reason it did not start.
    static PrivateCups* Instance(std::string* whyNot = nullptr)
    {
        static std::unique_ptr<PrivateCups> instance(new PrivateCups());
        if (!instance->error_.empty()) {
            if (whyNot) *whyNot = instance->error_;
            return nullptr;
        }
        return instance.get();
    }

    const std::string& Socket() const { return socket_; }
    // The scheduler's process, for a test that makes it slow (SIGSTOP) and lets it go on.
    pid_t Pid() const { return scheduler_.Pid(); }

    // Adds an enabled raw queue sending to 127.0.0.1:port; false on failure.
    bool AddRawQueue(const std::string& name, int port)
    {
        const std::string log = (folder_.Path() / "log" / "lpadmin.log").string();
        return RunProgram({lpadmin_, "-h", socket_, "-p", name, "-E", "-v",
                           "socket://127.0.0.1:" + std::to_string(port), "-m", "raw"},
                          log)
            == 0;
    }

    ~PrivateCups() { scheduler_.Stop(); }

private:
    PrivateCups() : folder_("tarel-cups")
    {
        const std::string cupsd = FindProgram("cupsd");
        lpadmin_ = FindProgram("lpadmin");
        if (cupsd.empty() || lpadmin_.empty()) {
            error_ = "cupsd or lpadmin is not installed (Debian package cups)";
            return;
        }
        const passwd* lp = getpwnam("lp");
        const group* lpGroup = getgrnam("lp");
        if (!lp || !lpGroup) {
            error_ = "the user or group lp is missing";
            return;
        }
        namespace fs = std::filesystem;
        const fs::path root = folder_.Path();
        if (root.empty()) {
            error_ = "no temp folder could be made in " + fs::temp_directory_path().string();
            return;
        }
        socket_ = (root / "run" / "cups.sock").string();
        if (socket_.size() >= sizeof(sockaddr_un{}.sun_path)) {
            error_ = "the scheduler's socket path " + socket_ + " is longer than a local socket allows ("
                + std::to_string(sizeof(sockaddr_un{}.sun_path) - 1) + " bytes); set a shorter TMPDIR";
            return;
        }
        for (const char* dir : {"ppd", "ssl", "spool", "spool/tmp", "cache", "run", "log"})
            fs::create_directories(root / dir);
        fs::permissions(root,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
                            | fs::perms::others_exec);
        for (const char* dir : {"spool", "spool/tmp", "cache"})
            if (chown((root / dir).c_str(), lp->pw_uid, lpGroup->gr_gid) != 0) {}
        {
            // Only the local socket: a TCP port picked free and bound later could be taken meanwhile.
            std::ofstream conf(root / "cupsd.conf");
            conf << "Listen " << socket_ << "\n"
                 << "LogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                 << "<Location />\n  Order allow,deny\n  Allow localhost\n</Location>\n"
                 << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
        }
        {
            std::ofstream files(root / "cups-files.conf");
            files << "User lp\nGroup lp\nSystemGroup root\n"
                  << "ServerRoot " << root.string() << "\nRequestRoot " << (root / "spool").string() << "\n"
                  << "TempDir " << (root / "spool/tmp").string() << "\nCacheDir " << (root / "cache").string() << "\n"
                  << "StateDir " << (root / "run").string() << "\n"
                  << "ServerBin " << Config("--serverbin", "/usr/lib/cups") << "\n"
                  << "DataDir " << Config("--datadir", "/usr/share/cups") << "\n"
                  << "AccessLog " << (root / "log/access_log").string() << "\n"
                  << "ErrorLog " << (root / "log/error_log").string() << "\n"
                  << "PageLog " << (root / "log/page_log").string() << "\n";
        }
        scheduler_ =
            ChildProcess({cupsd, "-f", "-c", (root / "cupsd.conf").string(), "-s", (root / "cups-files.conf").string()},
                         (root / "log" / "cupsd.out").string());
        if (!scheduler_.Started()) {
            error_ = cupsd + " could not be run";
            return;
        }
        if (!WaitUntil([&] { return Answers(socket_) || scheduler_.Exited(); }, std::chrono::seconds(20))
            || !Answers(socket_)) {
            const std::string said = Tail(root / "log" / "cupsd.out") + Tail(root / "log" / "error_log");
            error_ = std::string(scheduler_.Exited() ? "the private scheduler ended" : "the private scheduler hung")
                + " before it answered on " + socket_ + "; " + (said.empty() ? "it logged nothing" : "it said:" + said);
            return;
        }
        setenv("CUPS_SERVER", socket_.c_str(), 1);
    }

    // The last lines of a log, for a failure message.
    static std::string Tail(const std::filesystem::path& file)
    {
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.size() > 1500) text = "..." + text.substr(text.size() - 1500);
        return text.empty() ? std::string() : "\n" + text;
    }

    static bool Answers(const std::string& path)
    {
        const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        const bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(s);
        return ok;
    }

    static std::string Config(const char* option, const char* fallback)
    {
        std::string result;
        if (FILE* p = popen((std::string("cups-config ") + option + " 2>/dev/null").c_str(), "r")) {
            char line[512];
            if (fgets(line, sizeof line, p)) result = line;
            pclose(p);
        }
        while (!result.empty() && (result.back() == '\n' || result.back() == ' ')) result.pop_back();
        return result.empty() ? fallback : result;
    }

    TempFolder folder_;
    std::string lpadmin_;
    std::string socket_;
    std::string error_;
    ChildProcess scheduler_;
};

}  // namespace TarelBarcode::Testing
