// The main of every test program. Each test process runs in a home of its own: HOME and the XDG
// folders point into a fresh private folder, so no test reads or writes the user's settings,
// keys or history, and processes started side by side never share one key file. The user's
// session bus is left out too: through it a test would reach the user's keyring.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Set in the processes a test program starts as well: they share the home their parent chose.
constexpr const char* HomeMark = "TAREL_TEST_HOME";

std::string& MadeHome()
{
    static std::string path;
    return path;
}

pid_t& MadeBy()
{
    static pid_t pid = 0;
    return pid;
}

void Folder(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    chmod(path.c_str(), 0700);
}

void UseOwnHome()
{
    if (const char* inherited = std::getenv(HomeMark); inherited && *inherited) return;
    const char* temp = std::getenv("TMPDIR");
    std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/tarel-test-home-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("tests: no private home folder");
        std::_Exit(1);
    }
    const std::string home = pattern;
    MadeHome() = home;
    MadeBy() = getpid();
    // X clients find the display's cookie through the home; a real display keeps its cookie.
    if (const char* old = std::getenv("HOME"); old && *old && !std::getenv("XAUTHORITY")) {
        const std::string cookie = std::string(old) + "/.Xauthority";
        if (access(cookie.c_str(), R_OK) == 0) setenv("XAUTHORITY", cookie.c_str(), 1);
    }
    const std::pair<const char*, std::string> folders[] = {
        {"XDG_CONFIG_HOME", home + "/.config"}, {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_CACHE_HOME", home + "/.cache"},   {"XDG_STATE_HOME", home + "/.local/state"},
        {"XDG_RUNTIME_DIR", home + "/run"},
    };
    for (const auto& [name, path] : folders) {
        Folder(path);
        setenv(name, path.c_str(), 1);
    }
    setenv("HOME", home.c_str(), 1);
    // The system's folders only: the user's own additions to the search lists stay out.
    setenv("XDG_CONFIG_DIRS", "/etc/xdg", 1);
    setenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share", 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv(HomeMark, home.c_str(), 1);
}

// Before any static object of the program is made: some fix their folders when they are.
__attribute__((constructor(101))) void UseOwnHomeFirst()
{
    UseOwnHome();
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A process forked by a test returns through here too; only the maker removes the folder.
    if (!MadeHome().empty() && MadeBy() == getpid()) {
        std::error_code ignored;
        std::filesystem::remove_all(MadeHome(), ignored);
    }
    return result;
}
