#pragma once

// Two connected pseudo-terminals made by socat: what is written to one end is read at the other.

#include "support/ChildProcess.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace TarelBarcode::Testing {

class SocatPair {
public:
    SocatPair() : folder_("tarel-pty")
    {
        const std::string socat = FindProgram("socat");
        if (socat.empty()) {
            whyNot_ = "socat is not installed (Debian package socat)";
            return;
        }
        if (folder_.Path().empty()) {
            whyNot_ = "no temp folder could be made in " + std::filesystem::temp_directory_path().string();
            return;
        }
        a_ = (folder_.Path() / "a").string();
        b_ = (folder_.Path() / "b").string();
        const std::string log = (folder_.Path() / "socat.log").string();
        process_ = ChildProcess({socat, "pty,raw,echo=0,link=" + a_, "pty,raw,echo=0,link=" + b_}, log);
        ready_ = process_.Started()
            && WaitUntil([&] { return std::filesystem::exists(a_) && std::filesystem::exists(b_); },
                         std::chrono::seconds(10));
        if (!ready_) {
            std::ifstream in(log);
            whyNot_ = "socat did not make the pty pair: "
                + std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
    }

    bool Ready() const { return ready_; }
    // Why the pair is not ready, for the test's failure message.
    const std::string& WhyNot() const { return whyNot_; }
    // The device paths of the two ends (links to the pty devices).
    const std::string& A() const { return a_; }
    const std::string& B() const { return b_; }
    const std::filesystem::path& Folder() const { return folder_.Path(); }
    // Holds socat still, so nothing written to one end moves on to the other until Resume.
    void Pause() { kill(process_.Pid(), SIGSTOP); }
    void Resume() { kill(process_.Pid(), SIGCONT); }
    // Ends socat at once, held or not, as a cable pulled: both ends hang up.
    void Stop()
    {
        if (process_.Pid() > 0) kill(process_.Pid(), SIGKILL);
        process_.Stop();
    }

private:
    TempFolder folder_;
    std::string a_, b_;
    ChildProcess process_;
    bool ready_ = false;
    std::string whyNot_;
};

}  // namespace TarelBarcode::Testing
