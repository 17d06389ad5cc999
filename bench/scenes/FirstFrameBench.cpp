// The first frame from process start: the executable run as a whole process,
//   kelpmoor2 --headless --frames 1 --data <the build's level set> --storage <an empty folder>
// from the spawn to the exit, against the least a start of that executable costs (kelpmoor2
// --help: loading and linking the program, no runtime, no GPU, no game). Each iteration is one
// process with a new storage folder.
//   /gpu:1  headless GL over EGL where there is one (as a player's headless run gets it);
//   /gpu:0  the EGL vendor libraries hidden from the process (__EGL_VENDOR_LIBRARY_FILENAMES
//           pointing nowhere, for the usual vendor-neutral EGL loader), so the game runs on the
//           null device: the start without the GPU driver's loading and set-up.
// Reported: "seconds" (wall time per run), "ratio_to_target" to the 0.5 s a first frame may take,
// "ratio_to_bare_start" to the --help run, "cpu_seconds" (user + system of the child),
// "max_rss_mb" (its peak resident memory) and "gpu" (1 when the run had headless GL: it says so
// on stderr when it had none).
//
// By hand, with public tools, from a build of the game:
//   /usr/bin/time -v build/release/kelpmoor2 --headless --frames 1 --data build/release/levelset
//       --storage "$(mktemp -d)"          (one line)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/HeadlessGame.h"

extern char** environ;

namespace {

struct Run {
    double seconds = 0;
    double cpu = 0;
    double maxRssMb = 0;
    bool ok = false;
};

// Runs the executable with `args` to its end, its standard output thrown away and its error
// output into `errors` (or thrown away); `hideGpu` hides the EGL vendor libraries from it.
Run runProcess(const std::vector<std::string>& args, bool hideGpu = false,
               const std::filesystem::path& errors = "/dev/null") {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(KM2_GAME_EXECUTABLE));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::string hidden = "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl_vendor.json";
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    if (hideGpu) envp.push_back(hidden.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, KM2_GAME_EXECUTABLE, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto secondsOf = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    run.cpu = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    run.maxRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

bool mentions(const std::filesystem::path& file, const std::string& text) {
    std::ifstream in(file);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.find(text) != std::string::npos;
}

void BM_FirstFrameFromProcessStart(benchmark::State& state) {
    const bool hideGpu = state.range(0) == 0;
    const std::filesystem::path scratch = km2bench::temporaryDirectory();
    const std::filesystem::path errors = scratch / "stderr.txt";
    // The program's and the driver's pages in the page cache first, as for every later run.
    const Run warm = runProcess({"--headless", "--frames", "1", "--data", KM2_LEVELSET_DIR, "--storage",
                                 (scratch / "warm").string()},
                                hideGpu);
    if (!warm.ok) {
        state.SkipWithError("kelpmoor2 --headless --frames 1 failed");
        return;
    }
    double seconds = 0, bare = 0, cpu = 0, rss = 0;
    bool gpu = true;
    int i = 0;
    for (auto _ : state) {
        const std::filesystem::path storage = scratch / std::to_string(i++);
        const Run first = runProcess({"--headless", "--frames", "1", "--data", KM2_LEVELSET_DIR, "--storage",
                                      storage.string()},
                                     hideGpu, errors);
        const Run help = runProcess({"--help"});
        if (!first.ok || !help.ok) {
            state.SkipWithError("a run of kelpmoor2 failed");
            break;
        }
        gpu = gpu && !mentions(errors, "no headless OpenGL");
        state.SetIterationTime(first.seconds);
        seconds += first.seconds;
        bare += help.seconds;
        cpu += first.cpu;
        rss = std::max(rss, first.maxRssMb);
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    if (state.error_occurred()) return;
    const double n = static_cast<double>(state.iterations());
    state.counters["gpu"] = gpu ? 1 : 0;
    state.counters["seconds"] = seconds / n;
    state.counters["ratio_to_target"] = seconds / n / 0.5;
    state.counters["ratio_to_bare_start"] = seconds / bare;
    state.counters["cpu_seconds"] = cpu / n;
    state.counters["max_rss_mb"] = rss;
}
BENCHMARK(BM_FirstFrameFromProcessStart)
    ->ArgName("gpu")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
