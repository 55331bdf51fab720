// The intro under ThreadSanitizer: the main thread drawing, the timer thread
// presenting and the audio thread mixing and logging positions, for a run of
// well over 20 s under Xvfb with disk audio. Only meaningful in the
// ThreadSanitizer build, where the intro itself is instrumented.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/intro_run.h"

TEST(IntroUnderThreadSanitizer, RunsToItsEndWithoutAReport) {
#if !defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the intro of this build is not instrumented";
#endif
    IntroRunOptions options;
    options.intro_path = QUORVEL_INTRO_PATH;
    options.name = "thread_sanitizer";
    options.trace = false;
    // A private X server for the run: this suite does not run under one.
    options.wrapper = {std::string(QUORVEL_SOURCE_DIR) + "/tests/run_under_xvfb.sh"};
    // From order 20 the show plays its last four orders, about 31 s of music,
    // and ends by itself.
    // SDL's software renderer without OpenGL: Mesa's llvmpipe threads sync in
    // ways the sanitizer cannot see into and would be reported; the intro's
    // own three threads are the same on every renderer.
    options.environment = {{"QUORVEL_START_ORDER", "20"},
                           {"SDL_RENDER_DRIVER", "software"},
                           {"SDL_FRAMEBUFFER_ACCELERATION", "0"},
                           {"TSAN_OPTIONS", "halt_on_error=0 exitcode=66"}};
    options.give_up_after_s = 300;
    const IntroRun run = run_intro_process(options);
    const std::string errors = read_file(run.stderr_path);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exit_code, 0) << errors;
    EXPECT_EQ(errors.find("ThreadSanitizer"), std::string::npos) << errors;
    EXPECT_GE(run.wall_s, 20.0);
}
