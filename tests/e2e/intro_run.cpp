/*
 * Launches the intro as a child process, watches it and gathers its exit status, peak memory and
 * timings, then reads back the trace and sound files it leaves behind. The child's environment is
 * built from fixed defaults for disk audio, the trace shim and no dialogs, merged with the
 * caller's overrides and removals. A polling loop around a non-blocking wait4 can freeze and thaw
 * the intro, or run the fault commands instead, and can send SIGTERM and finally SIGKILL. Callers
 * run run_intro_process first, then hand the paths it returns to read_trace and read_audio.
 */
#include "tests/e2e/intro_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

// Builds the list in three steps: the fixed set merged with the run's pairs, then every inherited
// variable that the set or unset does not name, then the set itself less any unset names. For
// example, a run pair SDL_AUDIODRIVER=alsa overwrites "disk" in place, so the child sees one
// SDL_AUDIODRIVER and not two.
std::vector<std::string> child_environment(const IntroRunOptions& o, const IntroRun& run) {
    std::vector<std::pair<std::string, std::string>> set = {
        {"SDL_AUDIODRIVER", "disk"},
        {"SDL_DISKAUDIOFILE", run.audio_path},
        // A failure must not wait for someone to dismiss a dialog.
        {"QUORVEL_NO_DIALOG", "1"},
    };
    if (o.trace) {
        set.emplace_back("LD_PRELOAD", QUORVEL_TRACE_SHIM_PATH);
        set.emplace_back("QUORVEL_TRACE_FILE", run.trace_path);
    }
    // The run's own settings win over the defaults above.
    for (const auto& e : o.environment) {
        bool replaced = false;
        for (auto& s : set) {
            if (s.first == e.first) {
                s.second = e.second;
                replaced = true;
            }
        }
        if (!replaced) set.push_back(e);
    }
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // Matching on the "NAME=" prefix keeps a longer name such as SDL_AUDIODRIVER_X from being
        // taken for SDL_AUDIODRIVER.
        for (const auto& s : set) replaced = replaced || entry.rfind(s.first + "=", 0) == 0;
        for (const auto& u : o.unset) replaced = replaced || entry.rfind(u + "=", 0) == 0;
        if (!replaced) out.push_back(entry);
    }
    for (const auto& s : set) {
        bool unset = false;
        // An unset name wins even over a value the set or the run itself supplies.
        for (const auto& u : o.unset) unset = unset || u == s.first;
        if (!unset) out.push_back(s.first + "=" + s.second);
    }
    return out;
}

}  // namespace

IntroRun run_intro_process(const IntroRunOptions& o) {
    IntroRun run;
    const std::string base = std::string(QUORVEL_BINARY_DIR) + "/e2e_" + o.name;
    run.audio_path = base + ".raw";
    run.trace_path = base + ".trace";
    run.stderr_path = base + ".stderr";
    // Files of an earlier run of the same name are removed, so a run that writes nothing leaves
    // nothing to be read back as its own output.
    std::remove(run.audio_path.c_str());
    std::remove(run.trace_path.c_str());
    const std::vector<std::string> environment = child_environment(o, run);
    std::vector<std::string> arguments = o.wrapper;
    arguments.push_back(o.intro_path);

    // These pointers point into arguments and environment, which must stay alive until execve.
    // They are built before fork, so the child only opens, dup2s and execs.
    std::vector<char*> argv, envp;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    run.start_ns = monotonic_ns();
    const pid_t pid = fork();
    // If fork fails, the run comes back with started still false.
    if (pid < 0) return run;
    if (pid == 0) {
        const int err = open(run.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
        execve(argv[0], argv.data(), envp.data());
        // When execve fails, the child's exit code is 127 and the run shows exited true.
        _exit(127);
    }
    run.started = true;
    bool terminated = false;
    int status = 0;
    rusage usage{};
    // With no freeze_pids given, the fault stops and continues the intro alone.
    const std::vector<int> frozen = o.freeze_pids.empty() ? std::vector<int>{pid} : o.freeze_pids;
    // SIGSTOP runs fault_command and SIGCONT runs end_fault_command. Without a command, each
    // frozen pid is signalled. The time returned becomes frozen_ns or thawed_ns.
    const auto signal_all = [&](int signal) {
        const std::string& command = signal == SIGSTOP ? o.fault_command : o.end_fault_command;
        if (!command.empty()) {
            if (std::system(command.c_str()) != 0)
                std::fprintf(stderr, "failed: %s\n", command.c_str());
        } else {
            for (const int p : frozen) kill(p, signal);
        }
        return monotonic_ns();
    };
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        const double elapsed = static_cast<double>(monotonic_ns() - run.start_ns) * 1e-9;
        // Because frozen_ns must still be zero, the fault happens at most once. With freeze_at_s 3
        // and freeze_for_s 2, the stop comes at about 3 s and the continue about 2 s after that.
        if (o.freeze_for_s > 0 && run.frozen_ns == 0 && elapsed >= o.freeze_at_s) {
            run.frozen_ns = signal_all(SIGSTOP);
        }
        if (run.frozen_ns != 0 && run.thawed_ns == 0 &&
            static_cast<double>(monotonic_ns() - run.frozen_ns) * 1e-9 >= o.freeze_for_s) {
            run.thawed_ns = signal_all(SIGCONT);
        }
        // SIGTERM is sent once, and the loop keeps polling, so a clean exit after it still counts
        // as exited.
        if (o.stop_after_s > 0 && !terminated && elapsed >= o.stop_after_s) {
            kill(pid, SIGTERM);
            terminated = true;
        }
        // The blocking wait4 reaps the killed child. WIFEXITED is then false and exit_code stays
        // -1.
        if (elapsed >= o.give_up_after_s) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            break;
        }
        // Finer steps while a fault is due or under way, so that it lasts as long as asked.
        usleep(o.freeze_for_s > 0 && run.thawed_ns == 0 ? 2000 : 20000);
    }
    // If the child ended during the fault, the thaw is still sent, so no frozen process is left
    // stopped.
    if (run.frozen_ns != 0 && run.thawed_ns == 0) run.thawed_ns = signal_all(SIGCONT);
    run.end_ns = monotonic_ns();
    run.wall_s = static_cast<double>(run.end_ns - run.start_ns) * 1e-9;
    run.max_rss_kb = usage.ru_maxrss;
    run.exited = WIFEXITED(status);
    run.exit_code = run.exited ? WEXITSTATUS(status) : -1;
    return run;
}

Trace read_trace(const std::string& path) {
    Trace trace;
    std::ifstream in(path);
    char kind;
    unsigned long long ns, value;
    // Each record is a letter, a timestamp and a value. Letters other than F and A are skipped,
    // and reading stops at the first record that does not parse.
    while (in >> kind >> ns >> value) {
        if (kind == 'F') trace.frames.push_back({ns, value});
        if (kind == 'A') trace.writes.push_back({ns, value});
    }
    return trace;
}

std::vector<int16_t> read_audio(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An odd trailing byte is dropped, and samples are taken in the machine's byte order.
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}
