#pragma once

// Two connected pseudo-terminals made by socat: what is written to one end is read at the other.

#include "support/ChildProcess.h"

#include <filesystem>
#include <string>

namespace TarelBarcode::Testing {

class SocatPair {
public:
    SocatPair() : folder_("tarel-pty")
    {
        const std::string socat = FindProgram("socat");
        if (socat.empty() || folder_.Path().empty()) return;
        a_ = (folder_.Path() / "a").string();
        b_ = (folder_.Path() / "b").string();
        process_ = ChildProcess({socat, "pty,raw,echo=0,link=" + a_, "pty,raw,echo=0,link=" + b_});
        ready_ = process_.Started()
                 && WaitUntil([&] { return std::filesystem::exists(a_) && std::filesystem::exists(b_); },
                              std::chrono::seconds(10));
    }

    static bool Available() { return !FindProgram("socat").empty(); }
    bool Ready() const { return ready_; }
    // The device paths of the two ends (links to the pty devices).
    const std::string& A() const { return a_; }
    const std::string& B() const { return b_; }
    const std::filesystem::path& Folder() const { return folder_.Path(); }
    // Holds socat still, so nothing written to one end moves on to the other until Resume.
    void Pause() { kill(process_.Pid(), SIGSTOP); }
    void Resume() { kill(process_.Pid(), SIGCONT); }

private:
    TempFolder folder_;
    std::string a_, b_;
    ChildProcess process_;
    bool ready_ = false;
};

}  // namespace TarelBarcode::Testing
