#pragma once
// The QD client with the site's real worker, a recording setup parser and
// the simulated recorder: a logged-in site, the view's events and the
// parser's record.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "libs/pallant/parser.h"
#include "libs/pallant/qd_setup_data.h"
#include "orvik/core/net/qd_worker.h"
#include "orvik/core/net/tests/qd_test_env.h"
#include "orvik/core/view_messages.h"
#include "platform/win/text_codec.h"

namespace qdtest {

// What the recording parsers were asked.
struct ParserLog {
    struct Load {
        std::u16string path;
        uint32_t counts[6];  // the block's site fields as Load found them
    };
    std::mutex lock;
    std::vector<int> made;
    std::vector<Load> loads;
    std::vector<std::u16string> saves;
};

// A setup parser of a one-key file: "resolution=<n>" sets camera 0's
// resolution code (576 lines) and "model=TK8557" makes it report type 11.
class CRecordingParser : public CParser {
public:
    CRecordingParser(int type, ParserLog& log) : CParser(type), m_log(log) {}
    int Load(const char16_t* path, QD_SETUP_DATA* data) override {
        {
            std::lock_guard<std::mutex> g(m_log.lock);
            m_log.loads.push_back({path,
                                   {data->channelCount, data->audioCount, data->sensorCount, data->profileByte15,
                                    data->alarmOutCount, data->reserved56}});
        }
        std::ifstream in(win::Utf16ToUtf8(path));
        std::string line;
        bool any = false;
        while (std::getline(in, line)) {
            any = true;
            if (line.rfind("resolution=", 0) == 0) {
                data->cameras[0].resolution = uint32_t(std::stoi(line.substr(11)));
                data->cameras[0].videoStandard = 1;
            }
            if (line == "model=TK8557") m_type = 11;
        }
        return any ? 1 : 0;
    }
    int Save(const char16_t* path, QD_SETUP_DATA* data) override {
        {
            std::lock_guard<std::mutex> g(m_log.lock);
            m_log.saves.push_back(path);
        }
        std::ofstream(win::Utf16ToUtf8(path)) << "resolution=" << data->cameras[0].resolution << "\n";
        return 1;
    }
    int GetType() override { return m_type; }

private:
    ParserLog& m_log;
    int m_type = 12;
};

struct WorkerParts {
    ParserLog parsers;
    std::atomic<orvik::CQDWorker*> worker{nullptr};
    RigOptions WorkerOptions(RigOptions o = {}) {
        o.makeWorker = [this](orvik::CServerControlQD& control) {
            orvik::QdWorkerOptions options;
            options.makeParser = [this](int type) {
                std::lock_guard<std::mutex> g(parsers.lock);
                parsers.made.push_back(type);
                return std::unique_ptr<CParser>(std::make_unique<CRecordingParser>(type, parsers));
            };
            auto made = std::make_unique<orvik::CQDWorker>(control, options);
            worker.store(made.get());
            return std::unique_ptr<orvik::CQDWorkerBase>(std::move(made));
        };
        return o;
    }
};

struct WorkerRig : WorkerParts, Rig {
    explicit WorkerRig(RigOptions o = {}) : Rig(WorkerOptions(o)) { client = LogIn(); }
    orvik::CQDWorker& W() { return *worker.load(); }
    // The WM_SERVER_EVENT codes posted for the site so far.
    std::vector<uint32_t> Events() {
        std::vector<uint32_t> codes;
        for (const auto& m : Posted(orvik::WM_SERVER_EVENT)) codes.push_back(uint32_t(m.wParam));
        return codes;
    }
    bool WaitForEvent(uint32_t code, size_t count = 1) {
        return Wait([&] {
            const std::vector<uint32_t> codes = Events();
            return size_t(std::count(codes.begin(), codes.end(), code)) >= count;
        });
    }
    uintptr_t client = 0;
};

}  // namespace qdtest
