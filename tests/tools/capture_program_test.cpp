// The capture program run as a person runs it: its usage, its exit codes, its
// progress lines in a log, and what it leaves behind when ffmpeg is missing
// or fails (these cases put a stand-in ffmpeg on PATH).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/capture_run.h"

namespace {

// r.status is a raw wait status; a child ended by a signal gives -1, which none of the
// expectations below accepts.
int exit_code(const ProcessResult& r) { return WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1; }

TEST(CaptureProgram, HelpAndBadOptions) {
    // Help goes to stdout with exit code 0 and leaves stderr empty.
    const ProcessResult help = run_process(capture_program(), {"--help"});
    EXPECT_EQ(exit_code(help), 0);
    // rfind with position 0 returns 0 only when the text starts with the usage line.
    EXPECT_EQ(help.out.rfind("usage: quorvel_capture", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--lossless"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const std::vector<std::vector<std::string>> bad = {
        {}, {"--nonsense"}, {"--video", "x.mp4", "--fps", "24"}, {"--png", "d", "--size", "huge"}};
    for (const auto& words : bad) {
        const ProcessResult r = run_process(capture_program(), words);
        // A refused line exits with 2 and prints the usage on stderr, with nothing on stdout.
        EXPECT_EQ(exit_code(r), 2) << (words.empty() ? "" : words[0]);
        EXPECT_NE(r.err.find("usage: quorvel_capture"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(CaptureProgram, PlainProgressLinesWhenNotOnATerminal) {
    // stderr is a file here rather than a terminal, so progress comes as plain lines, one for each
    // tenth of the 100 frames.
    const ProcessResult r = run_process(capture_program(), {"--hashes", "--frames", "0:99"});
    ASSERT_EQ(exit_code(r), 0) << r.err;
    std::vector<std::string> lines;
    size_t at = 0;
    // Splits stderr at newlines; any text after the last newline is not kept.
    for (size_t end; (end = r.err.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(r.err.substr(at, end - at));
    ASSERT_EQ(lines.size(), 10u) << r.err;
    for (int i = 0; i < 10; ++i) {
        const std::string start = "quorvel_capture: " + std::to_string(10 * (i + 1)) + "% " +
                                  std::to_string(10 * (i + 1)) + "/100 frames, ";
        EXPECT_EQ(lines[i].rfind(start, 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find(" fps, "), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find(" left"), std::string::npos) << lines[i];
    }
    EXPECT_EQ(r.err.find('\r'), std::string::npos);  // no bar redraws in a log
    // The test expects one line on stdout for each of frames 0 to 99.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 100);
}

void write_script(const std::string& path, const std::string& body) {
    // The #!/bin/sh line lets exec run the file as a script, and mode 0755 marks it executable.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
}

TEST(CaptureProgram, MissingOrFailingFfmpegLeavesNothing) {
    struct Case {
        const char* what;
        const char* script;  // nullptr: no ffmpeg at all
        const char* message;
    };
    // Each case must exit with 1, name the trouble on stderr and leave the output directory empty,
    // even after a script has written a partial file; the scripts find their last argument with an
    // empty for loop, and the last script succeeds only when its arguments contain pipe:0.
    const Case cases[] = {
        {"none on PATH", nullptr, "needs ffmpeg"},
        {"refuses to start", "echo 'fake: no' >&2; exit 3\n", "ffmpeg stopped taking frames"},
        {"fails after a partial file",
         "for last; do :; done; echo partial > \"$last\"; /bin/cat > /dev/null; exit 1\n",
         "ffmpeg failed to write"},
        {"fails adding the sound",
         "for last; do :; done; echo partial > \"$last\"\n"
         "case \"$*\" in *pipe:0*) /bin/cat > /dev/null; exit 0;; *) exit 1;; esac\n",
         "ffmpeg could not add the sound"},
    };
    for (const Case& c : cases) {
        const std::string bin = make_scratch_dir();
        const std::string out = make_scratch_dir();
        if (c.script != nullptr) write_script(bin + "/ffmpeg", c.script);
        const ProcessResult r = run_process(
            capture_program(), {"--frames", "0:3", "--video", out + "/show.mp4"}, {"PATH=" + bin});
        EXPECT_EQ(exit_code(r), 1) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << "\n" << r.err;
        // An empty listing means that nothing was left in the output directory.
        EXPECT_EQ(list_dir(out), std::vector<std::string>{}) << c.what;
        remove_tree(bin);
        remove_tree(out);
    }
}

}  // namespace
