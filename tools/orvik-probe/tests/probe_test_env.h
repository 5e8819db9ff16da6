#pragma once
// What the probe's tests share: the test settings and the null sound device,
// a simulated recorder on a free port, and the probe's lines as printed.
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvik/core/tests/store_test_env.h"
#include "testing/support/command_run.h"
#include "tools/orvik-probe/probe.h"
#include "tools/tk-recorder/tk_recorder.h"

namespace probetest {

inline void UseTestSettings() {
    storetest::UseTestSettings();
    setenv("ZR_AUDIO_DEVICE", "null", 1);
}

// Quiet, on any free port.
inline tk_recorder::TkScenario RecorderScenario(int cameras) {
    tk_recorder::TkScenario s;
    s.port = 0;
    s.quiet = true;
    s.cameras = cameras;
    return s;
}

// "--site 127.0.0.1:PORT" of a recorder, then the rest.
inline std::vector<std::string> SiteArgs(const tk_recorder::CTkRecorder& recorder, std::vector<std::string> rest) {
    rest.insert(rest.begin(), {"--site", "127.0.0.1:" + std::to_string(recorder.Port())});
    return rest;
}

// The program itself, beside this test program: what it prints and its exit status.
inline int RunProbe(const std::string& arguments, std::string* output) {
    const testutil::CommandRun run = testutil::RunCommand("./orvik-probe " + arguments);
    *output += run.out;
    return run.status;
}

class CCollectedLines {
public:
    CCollectedLines()
        : printer([this](const std::string& line) {
              std::lock_guard<std::mutex> g(m_lock);
              m_lines.push_back(line);
          }) {}
    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> g(m_lock);
        return m_lines;
    }
    bool Has(const std::string& line) const {
        const std::vector<std::string> lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    probe::CProbePrinter printer;

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
};

}  // namespace probetest
