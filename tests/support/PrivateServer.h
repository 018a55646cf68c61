#pragma once

// What the private database servers of the tests share: the environment that holds one and the
// end of its log for the reason a start failed.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace TarelBarcode::Testing {

// The last part of a server's log for a failure's message, since the folder that holds it goes
// with the test.
inline std::string LogTail(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    return text.size() > 1500 ? text.substr(text.size() - 1500) : text;
}

// Holds the program's server from its first use to the end of the program's tests. The tests
// that use it run in one process (tarel_tests' TOGETHER), so a program starts one server. The
// server befriends this to be made and to tell its error_.
template <typename Server>
class ServerEnvironment : public ::testing::Environment {
public:
    static ServerEnvironment& Shared()
    {
        static ServerEnvironment* const shared =
            static_cast<ServerEnvironment*>(::testing::AddGlobalTestEnvironment(new ServerEnvironment()));
        return *shared;
    }

    Server* Get(std::string* whyNot)
    {
        if (!server_ && !stopped_) server_.reset(new Server());
        if (!server_) {
            if (whyNot) *whyNot = "the server was already stopped";
            return nullptr;
        }
        if (!server_->error_.empty()) {
            if (whyNot) *whyNot = server_->error_;
            return nullptr;
        }
        return server_.get();
    }

    void TearDown() override
    {
        server_.reset();
        stopped_ = true;
    }

private:
    std::unique_ptr<Server> server_;
    bool stopped_ = false;
};

}  // namespace TarelBarcode::Testing
