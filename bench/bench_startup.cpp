// Start-up: from process start to the window shown and its first event processed, and the
// resident size then, of the controller next to a bare QMainWindow program and one with a
// single label, built the same way. The probes are started in turn, many times; times are
// medians. "--also NAME=PATH" (repeatable) adds the controller's probe of another build (an
// older commit's, say) to the same rounds, so that both are measured under the same load.
// "--instructions" counts instead the instructions of one start of each under callgrind, to
// the first event and to the end of the first paint: a figure the machine's load does not move.
#include "bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace kxbench;

namespace {

long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct Start {
    double firstEventMs = -1; // from the spawn to the first event processed after the show
    double paintedMs = -1;    // from the spawn to the end of the window's first paint
    double firstEventMb = -1; // resident size at the first event
    double paintedMb = -1;    // and after the first paint
};

// Starts program, reads its one report line and waits for it to end.
Start startOnce(const std::string &program) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char *args[] = {const_cast<char *>(program.c_str()), nullptr};
    pid_t pid = 0;
    const long long before = monotonicNs();
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    Start s;
    if (rc != 0) {
        close(fds[0]);
        return s;
    }
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long firstEvent = 0, painted = 0;
    long firstEventKb = 0, paintedKb = 0;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
        std::sscanf(out.c_str(), "%lld %ld %lld %ld", &firstEvent, &firstEventKb, &painted,
                    &paintedKb) == 4 &&
        painted > 0) {
        s.firstEventMs = static_cast<double>(firstEvent - before) / 1e6;
        s.paintedMs = static_cast<double>(painted - before) / 1e6;
        s.firstEventMb = static_cast<double>(firstEventKb) / 1024.0;
        s.paintedMb = static_cast<double>(paintedKb) / 1024.0;
    }
    return s;
}

// The count of callgrind's dump in file ("summary:" line), or -1.
long long summaryOf(const std::string &file) {
    std::FILE *f = std::fopen(file.c_str(), "r");
    if (!f)
        return -1;
    long long count = -1;
    char line[512];
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "summary: %lld", &count) == 1)
            break;
    std::fclose(f);
    return count;
}

struct Count {
    double firstEvent = -1; // millions of instructions to the first event after the show
    double painted = -1;    // and to the end of the first paint
};

// One start of program under callgrind, in the folder dir. The probe reads its resident size at
// the first event and again after the first paint; callgrind dumps its count before each read.
Count countOnce(const std::string &program, const std::string &dir) {
    const std::string out = dir + "/callgrind.out";
    std::vector<std::string> args{"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                                  "--dump-before=kxbench::StartupProbe::rssKb*", program};
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "valgrind", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Count c;
    if (rc != 0)
        return c;
    int status = 0;
    waitpid(pid, &status, 0);
    const long long toFirstEvent = summaryOf(out + ".1");
    const long long toPainted = summaryOf(out + ".2");
    for (const char *part : {"", ".1", ".2"})
        std::remove((out + part).c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && toFirstEvent >= 0 && toPainted >= 0) {
        c.firstEvent = static_cast<double>(toFirstEvent) / 1e6;
        c.painted = static_cast<double>(toFirstEvent + toPainted) / 1e6;
    }
    return c;
}

} // namespace

int main(int argc, char **argv) {
    useOffscreenPlatform();
    const bool quick = hasFlag(argc, argv, "--quick");
    const int rounds = quick ? 1 : static_cast<int>(flagValue(argc, argv, "--rounds", 30));
    std::string dir = argv[0];
    dir = dir.substr(0, dir.find_last_of('/') + 1);
    struct Probe {
        const char *name;
        std::string path;
        std::vector<double> firstEvent, firstEventMb, painted, paintedMb;
    };
    std::vector<std::string> names{"bare QMainWindow", "kxcontrol window",
                                   "bare QMainWindow + one QLabel"};
    std::vector<Probe> probes{{"", dir + "startup_probe_bare", {}, {}, {}, {}},
                              {"", dir + "startup_probe_kx", {}, {}, {}, {}},
                              {"", dir + "startup_probe_label", {}, {}, {}, {}}};
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--also") {
            const std::string given = argv[++i];
            const std::size_t eq = given.find('=');
            if (eq == std::string::npos) {
                std::fprintf(stderr, "--also takes NAME=PATH\n");
                return 2;
            }
            names.push_back("kxcontrol window, " + given.substr(0, eq));
            probes.push_back({"", given.substr(eq + 1), {}, {}, {}, {}});
        }
    for (std::size_t i = 0; i < probes.size(); ++i)
        probes[i].name = names[i].c_str();
    // The controller's probes: this build's and those of --also.
    std::vector<std::size_t> windows{1};
    for (std::size_t i = 3; i < probes.size(); ++i)
        windows.push_back(i);
    if (hasFlag(argc, argv, "--instructions")) {
        const char *tmp = std::getenv("TMPDIR");
        std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/kx-startup-XXXXXX";
        if (!mkdtemp(folder.data())) {
            std::perror("mkdtemp");
            return 1;
        }
        std::vector<Count> counts;
        for (const Probe &p : probes) {
            counts.push_back(countOnce(p.path, folder));
            if (counts.back().firstEvent < 0) {
                std::fprintf(stderr, "no count for %s (is valgrind installed?)\n", p.path.c_str());
                rmdir(folder.c_str());
                return 1;
            }
        }
        rmdir(folder.c_str());
        Table table({"program", "to first event, millions", "to first paint done, millions"});
        for (std::size_t i = 0; i < probes.size(); ++i)
            table.add({probes[i].name, fmt(counts[i].firstEvent, 1), fmt(counts[i].painted, 1)});
        for (std::size_t w : windows)
            table.add({std::string(probes[w].name) + " / " + probes[2].name,
                       fmt(counts[w].firstEvent / counts[2].firstEvent, 3),
                       fmt(counts[w].painted / counts[2].painted, 3)});
        table.print("Start-up in instructions (callgrind, one start of each)");
        return 0;
    }
    // One start of each first, not counted: it brings the libraries into the page cache.
    for (const Probe &p : probes)
        startOnce(p.path);
    for (int r = 0; r < rounds; ++r)
        for (Probe &p : probes) {
            const Start s = startOnce(p.path);
            if (s.firstEventMs < 0) {
                std::fprintf(stderr, "the start-up probe %s failed\n", p.path.c_str());
                return 1;
            }
            p.firstEvent.push_back(s.firstEventMs);
            p.painted.push_back(s.paintedMs);
            p.firstEventMb.push_back(s.firstEventMb);
            p.paintedMb.push_back(s.paintedMb);
        }
    Table table({"program", "to first event ms", "min", "max", "resident MB",
                 "to first paint done ms", "resident MB then"});
    for (const Probe &p : probes)
        table.add({p.name, fmt(median(p.firstEvent), 1),
                   fmt(*std::min_element(p.firstEvent.begin(), p.firstEvent.end()), 1),
                   fmt(*std::max_element(p.firstEvent.begin(), p.firstEvent.end()), 1),
                   fmt(median(p.firstEventMb), 1), fmt(median(p.painted), 1),
                   fmt(median(p.paintedMb), 1)});
    auto ratio = [&](std::size_t a, std::size_t b, std::vector<double> Probe::*field) {
        return median(probes[a].*field) / median(probes[b].*field);
    };
    for (std::size_t w : windows)
        for (std::size_t other : {std::size_t(0), std::size_t(2)})
            table.add({std::string(probes[w].name) + " / " + probes[other].name,
                       fmt(ratio(w, other, &Probe::firstEvent), 2), "", "",
                       fmt(ratio(w, other, &Probe::firstEventMb), 2),
                       fmt(ratio(w, other, &Probe::painted), 2),
                       fmt(ratio(w, other, &Probe::paintedMb), 2)});
    table.print(("Start-up (medians of " + std::to_string(rounds) +
                 " starts of each, in turn; times from the spawn)")
                    .c_str());
    // Any window with text pays for the font set-up; the one-label window is the yardstick.
    const double timeRatio = ratio(1, 2, &Probe::firstEvent);
    const double memRatio = ratio(1, 2, &Probe::firstEventMb);
    std::printf("goal (to first event within 1.2x and memory within 1.1x of the window with one "
                "label): %s\n",
                timeRatio <= 1.2 && memRatio <= 1.1 ? "met" : "MISSED");
    return 0;
}
