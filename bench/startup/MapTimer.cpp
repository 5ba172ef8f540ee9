// map-timer PROGRAM [ARGUMENTS...]
//
// Starts the program and prints the milliseconds from its start to the first
// top-level window that it maps on the X display, and the processor time its
// threads had used by then, then ends it with SIGTERM. On a busy machine the
// processor time varies far less than the time on the clock.
// The display is watched from outside, so the program needs no hook of its
// own. Only one program should map windows on the display meanwhile: an
// Xvfb of its own, as scripts/startup-bench.sh gives it.
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A start that maps nothing in this time has hung or failed.
constexpr auto giveUpAfter = std::chrono::seconds(60);
// Time allowed to quit on SIGTERM before it is killed.
constexpr auto quitWithin = std::chrono::seconds(20);

using Clock = std::chrono::steady_clock;

bool waitForExit(pid_t child, Clock::duration bound)
{
    const auto end = Clock::now() + bound;
    while (Clock::now() < end) {
        const pid_t done = ::waitpid(child, nullptr, WNOHANG);
        if (done == child || (done < 0 && errno == ECHILD))
            return true;
        ::usleep(10000);
    }
    return false;
}

void endChild(pid_t child)
{
    ::kill(child, SIGTERM);
    if (!waitForExit(child, quitWithin)) {
        std::fprintf(stderr, "map-timer: the program did not quit on SIGTERM; killed\n");
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
}

// The processor time of all the process's threads so far, in milliseconds,
// from the scheduler's nanosecond counts.
double processorMs(pid_t process)
{
    char folder[64];
    std::snprintf(folder, sizeof folder, "/proc/%d/task", static_cast<int>(process));
    DIR *tasks = ::opendir(folder);
    if (!tasks)
        return -1;
    unsigned long long total = 0;
    while (const dirent *task = ::readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        char path[128];
        std::snprintf(path, sizeof path, "%s/%s/schedstat", folder, task->d_name);
        if (FILE *file = std::fopen(path, "r")) {
            unsigned long long ns = 0;
            if (std::fscanf(file, "%llu", &ns) == 1)
                total += ns;
            std::fclose(file);
        }
    }
    ::closedir(tasks);
    return static_cast<double>(total) / 1e6;
}

enum class Outcome { Mapped, Ended, Failed };

// Waits for the first MapNotify of a top-level, not override-redirect window.
Outcome waitForMap(xcb_connection_t *connection, pid_t child)
{
    const auto end = Clock::now() + giveUpAfter;
    pollfd watched = {xcb_get_file_descriptor(connection), POLLIN, 0};
    while (Clock::now() < end) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY
                                && !reinterpret_cast<xcb_map_notify_event_t *>(event)->override_redirect;
            std::free(event);
            if (mapped)
                return Outcome::Mapped;
        }
        if (xcb_connection_has_error(connection))
            return Outcome::Failed;
        if (::waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "map-timer: the program ended before mapping a window\n");
            return Outcome::Ended;
        }
        ::poll(&watched, 1, 50);
    }
    std::fprintf(stderr, "map-timer: no window mapped within %lld s\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(giveUpAfter).count()));
    return Outcome::Failed;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: map-timer PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "map-timer: cannot open the X display\n");
        return 2;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(connection,
                      xcb_change_window_attributes_checked(connection, screen->root, XCB_CW_EVENT_MASK, &mask));

    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("map-timer: fork");
        return 2;
    }
    if (child == 0) {
        ::execvp(argv[1], argv + 1);
        std::perror("map-timer: exec");
        ::_exit(127);
    }
    const Outcome outcome = waitForMap(connection, child);
    const auto elapsed = Clock::now() - start;
    const double processor = outcome == Outcome::Mapped ? processorMs(child) : -1;
    // An ended child is reaped already: its number may belong to another process now.
    if (outcome != Outcome::Ended)
        endChild(child);
    xcb_disconnect(connection);
    if (outcome != Outcome::Mapped)
        return 1;
    std::printf("%.1f %.1f\n", std::chrono::duration<double, std::milli>(elapsed).count(), processor);
    return 0;
}
