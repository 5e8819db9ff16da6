// The simulated recorder's own side of the conversation: how it answers
// the steps of a search, a play request, the event-log requests and the AVI
// writer, on the recorder's thread after each call.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "imports/wendle/simulator_core.h"
#include "libs/carvell/avi_file.h"
#include "platform/win/text_codec.h"

namespace wendle {

namespace {

// Reading stops at the first piece that is not an integer, so "2024 2" gives {2024, 2} and empty
// text gives an empty vector. The size checks in Answer depend on this to pass over calls with too
// few numbers.
std::vector<int> Numbers(const std::string& args) {
    std::istringstream in(args);
    std::vector<int> out;
    int value;
    while (in >> value) out.push_back(value);
    return out;
}

constexpr int kAviRateCode = 25;

}  // namespace

// Takes m_lock, which is not recursive, so neither this nor WriteFile may be called while it is
// held. The process id and the serial keep the folders of parallel test processes and of several
// recorders in one process apart.
std::string CSimulatorCore::FileFolder() {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_state.fileFolder.empty()) {
        static std::atomic<int> serial{0};
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() /
            ("wendle-recorder-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        m_state.fileFolder = folder.string();
        // Only a folder made here is marked as owned; the destructor deletes it on the strength of
        // this flag.
        m_state.ownFileFolder = true;
    }
    return m_state.fileFolder;
}

std::string CSimulatorCore::WriteFile(const std::string& name, const std::string& text) {
    const std::string path = (std::filesystem::path(FileFolder()) / name).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return out ? path : std::string();
}

// Branches that send data copy it under m_lock and release the lock before Deliver, which takes it
// again. The local copy also keeps the pointer in the event valid until the callbacks have
// returned, even if a test scripts new data meanwhile.
void CSimulatorCore::Answer(const WendleCall& call) {
    const std::vector<int> n = Numbers(call.args);
    if (call.name == "SetMonth" && n.size() >= 2) {
        std::vector<uint8_t> info;
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_state.playPosition.wYear = uint16_t(n[0]);
            m_state.playPosition.wMonth = uint16_t(n[1]);
            // The position is already stored here, so with answers switched off a step still moves
            // the place where a later play starts.
            if (!m_state.answerSteps) return;
            info = m_state.monthInfo;
        }
        Deliver(0, QD_EVT_MONTH_INFO, reinterpret_cast<intptr_t>(info.data()));
    } else if (call.name == "SetDate" && n.size() >= 3) {
        std::vector<uint8_t> table;
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_state.playPosition.wYear = uint16_t(n[0]);
            m_state.playPosition.wMonth = uint16_t(n[1]);
            m_state.playPosition.wDay = uint16_t(n[2]);
            if (!m_state.answerSteps) return;
            table = m_state.minuteTable;
        }
        Deliver(0, QD_EVT_MINUTE_INFO, reinterpret_cast<intptr_t>(table.data()));
    } else if (call.name == "SetMinuteEx" && n.size() >= 2) {
        std::lock_guard<std::mutex> g(m_lock);
        m_state.playPosition.wHour = uint16_t(n[0]);
        m_state.playPosition.wMinute = uint16_t(n[1]);
        m_state.playPosition.wSecond = 0;
    } else if (call.name == "SetPlayTime" && n.size() >= 6) {
        std::lock_guard<std::mutex> g(m_lock);
        win::SYSTEMTIME& p = m_state.playPosition;
        // The third field is the day of the week, which no argument supplies; the day of the month
        // comes from n[2].
        p = win::SYSTEMTIME{uint16_t(n[0]), uint16_t(n[1]), 0, uint16_t(n[2]), uint16_t(n[3]),
                            uint16_t(n[4]), uint16_t(n[5]), 0};
    } else if (call.name == "SetDisplayMode" && n.size() >= 2) {
        std::lock_guard<std::mutex> g(m_lock);
        m_state.displayCamera = n[0] == 0 ? n[1] : -1;
    } else if (call.name == "play" && n.size() >= 2 && n[0] != 0) {
        bool export_;
        {
            std::lock_guard<std::mutex> g(m_lock);
            // Only play (2, 3) with a writer pending exports. The same request without one, or any
            // other direction, sends pictures instead.
            export_ = m_state.aviPending && n[0] == 2 && n[1] == 3;
        }
        if (export_) WriteAvi();
        else PlayPictures();
    } else if (call.name == "StopAviWriter") {
        std::lock_guard<std::mutex> g(m_lock);
        // Tasks run one at a time, so a stop queued behind a running export takes effect after it;
        // it can only cancel an export that has not begun.
        m_state.aviPending = 0;
    } else if (call.name == "StartSearchEventlog") {
        std::string days;
        {
            std::lock_guard<std::mutex> g(m_lock);
            days = m_state.logDays;
        }
        // Days are separated by newlines, not ended by them, hence the extra one: "2024.3.1"
        // counts as 1 and "2024.3.1\n2024.3.2" as 2.
        const WENDLE_LOG_DAYS record{int32_t(std::count(days.begin(), days.end(), '\n') + 1), days.c_str()};
        Deliver(0, QD_EVT_LOG_RESULT, reinterpret_cast<intptr_t>(&record));
    } else if (call.name == "SearchEventlog") {
        std::string text;
        {
            std::lock_guard<std::mutex> g(m_lock);
            text = m_state.logText;
        }
        const std::string path = win::Utf8ToAnsi(WriteFile("eventlog.ini", text));
        if (!path.empty()) Deliver(0, QD_EVT_EVENT_LOG, reinterpret_cast<intptr_t>(path.c_str()));
    }
}

// Works on a copy of the play position and never writes it back, so playing twice without a new
// step starts at the same time again.
void CSimulatorCore::PlayPictures() {
    int count, endNotice, camera;
    win::SYSTEMTIME time;
    uint32_t format;
    {
        std::lock_guard<std::mutex> g(m_lock);
        count = m_state.playPictures;
        endNotice = m_state.playEndNotice;
        camera = m_state.displayCamera >= 0 && m_state.displayCamera < WENDLE_CAMERAS ? m_state.displayCamera : 0;
        time = m_state.playPosition;
        format = m_state.imageFormat;
    }
    for (int i = 0; i < count; ++i) {
        DeliverPictures(QD_EVT_PLAY_FRAME, 1u << camera, format, &time);
        // The first picture carries the position itself and the step comes after it. 12:59:59 is
        // followed by 13:00:00, and 23:59:59 by 00:00:00 with the date left as it was.
        if (++time.wSecond == 60) {
            time.wSecond = 0;
            if (++time.wMinute == 60) time.wMinute = 0, time.wHour = uint16_t((time.wHour + 1) % 24);
        }
    }
    if (endNotice) Deliver(0, QD_EVT_PLAY_NOTICE, 0);
}

void CSimulatorCore::WriteAvi() {
    std::shared_ptr<const SimulatedPicture> picture;
    std::string path;
    int frames;
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_state.aviStall) return;
        const int camera = int(m_state.aviRequest.dwCamera) % WENDLE_CAMERAS;
        picture = PictureOf(camera);
        const AVICONV& r = m_state.aviRequest;
        // strnlen bounds the read for a path that fills the whole field without a terminating
        // zero.
        path = win::AnsiToUtf8(std::string(r.szPath, strnlen(r.szPath, sizeof r.szPath)));
        frames = m_state.aviFrames;
    }
    carvell::CAviFile avi;
    if (avi.Open(path, 0, uint32_t(picture->width), uint32_t(picture->height), kAviRateCode, 0) != 0) return;
    for (int i = 0; i < frames; ++i) {
        if (!avi.WriteChunk(picture->rows.data(), int32_t(picture->rows.size()), false, true)) break;
        Deliver(0, QD_EVT_STATUS, i + 1);
    }
    // The file is closed and its path published before the final event 0, so a client that reacts
    // to that event finds the export complete.
    avi.Close();
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_state.aviPending = 0;
        m_state.aviWritten = path;
    }
    Deliver(0, QD_EVT_STATUS, 0);
}

}  // namespace wendle
