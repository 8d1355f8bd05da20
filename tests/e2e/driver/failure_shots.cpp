// Saves a screenshot when a check fails, so a failing end-to-end test shows what was on the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver/gui_driver.h"

namespace {

class FailureShots : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { m_shots = 0; }

    void OnTestPartResult(const testing::TestPartResult& result) override {
        // Caps the shots at three per test: OnTestStart resets the count, so a check failing in a
        // long loop does not fill the disk.
        if (!result.failed() || m_shots >= 3) return;
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        // No test is current when a check fails outside one, for instance in an environment's
        // set-up. The second failure of Suite.Case gives "Suite.Case_2".
        std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "global";
        name += "_" + std::to_string(++m_shots);
        std::string path = gui::SaveScreenshot(name);
        std::printf("[  SCREEN  ] %s\n", path.empty() ? "(could not save the screen)" : path.c_str());
        std::fflush(stdout);
    }

    int m_shots = 0;
};

struct Registrar {
    // Runs during static initialisation, so linking this in is enough; Append hands ownership of
    // the listener to gtest.
    Registrar() { testing::UnitTest::GetInstance()->listeners().Append(new FailureShots); }
} g_registrar;

}  // namespace
