// The live suites run for minutes and print a report line per run; a log
// that keeps only its head and tail (as a CI page does) loses the failures
// in between. This listener says every failure again, after the summary.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class FailureRecap : public testing::EmptyTestEventListener {
public:
    // The test's name is kept when it starts: asking the unit test for it
    // while a result is being added would take the lock the adding holds.
    void OnTestStart(const testing::TestInfo& test) override {
        current_ = std::string(test.test_suite_name()) + "." + test.name();
    }
    void OnTestEnd(const testing::TestInfo&) override { current_ = "(outside a test)"; }

    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (!result.failed()) return;
        const std::string where = current_ + " at " +
                                  (result.file_name() ? result.file_name() : "?") + ":" +
                                  std::to_string(result.line_number());
        std::string message = result.message();
        for (size_t at = message.find('\n'); at != std::string::npos;
             at = message.find('\n', at + 1)) {
            message.insert(at + 1, "    ");
        }
        failures_.push_back(where + "\n    " + message);
    }

    void OnTestProgramEnd(const testing::UnitTest&) override {
        if (failures_.empty()) return;
        std::printf("\nEvery failure again (%zu):\n", failures_.size());
        for (const std::string& f : failures_) std::printf("  %s\n", f.c_str());
        std::fflush(stdout);
    }

private:
    std::string current_ = "(outside a test)";
    std::vector<std::string> failures_;
};

// Registered before main runs; the listener list owns it.
const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FailureRecap);
    return true;
}();

}  // namespace
