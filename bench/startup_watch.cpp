// Waits on one X connection for a shown top-level window whose title ends with the given text,
// then prints the wall-clock time it was seen (nanoseconds since the epoch). Made for
// scripts/bench-startup: being connected before the program starts, it pays no connection time
// of its own in the figure, and it looks every millisecond.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr), &free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

bool TitleEndsWith(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, const std::string& end)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                               nullptr),
        &free);
    if (!reply) return false;
    const int length = xcb_get_property_value_length(reply.get());
    const std::string title(static_cast<const char*>(xcb_get_property_value(reply.get())), length > 0 ? length : 0);
    return title.size() >= end.size() && title.compare(title.size() - end.size(), end.size(), end) == 0;
}

bool Shown(xcb_connection_t* c, xcb_window_t window)
{
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &free);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: startup_watch <title end> <seconds>\n");
        return 2;
    }
    const std::string end = argv[1];
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(std::stoi(argv[2]));
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t netName = Atom(c, "_NET_WM_NAME");
    std::printf("ready\n");
    std::fflush(stdout);
    while (std::chrono::steady_clock::now() < limit) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &free);
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
                if (!TitleEndsWith(c, children[i], netName, end) || !Shown(c, children[i])) continue;
                const auto now = std::chrono::system_clock::now().time_since_epoch();
                std::printf("%lld\n",
                            static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                xcb_disconnect(c);
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::fprintf(stderr, "no window within the time\n");
    xcb_disconnect(c);
    return 1;
}
