#pragma once
// Shared helpers of the tray program's tests.
#include "pexton/core/message_store.h"
#include "testing/support/child_program.h"
#include "testing/support/temp_folder.h"

#include <ctime>
#include <mutex>
#include <string>
#include <vector>

namespace pexton::test {

// A fresh folder under the temporary folder.
inline std::string MakeTempFolder(const char* tag) { return testutil::MakeTempFolder(std::string("pexton-") + tag); }

// Seconds since 1970 of a local time.
inline int64_t LocalTime(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&t));
}

// The 8 bytes of a settings file Env/config.txt.
inline std::string ConfigFileBytes(uint32_t port, uint32_t languageIndex) {
    std::string bytes(8, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>((port >> (8 * i)) & 0xFF);
        bytes[4 + i] = static_cast<char>((languageIndex >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// The port a started headless program prints that it listens on; empty
// when it printed none in time.
inline std::string ListeningPort(const testutil::CChildProgram& tray) {
    const std::string listening = "listening on port ";
    std::string port;
    tray.WaitForOutput([&](const std::string& out) {
        const size_t at = out.find(listening);
        const size_t end = at == std::string::npos ? at : out.find('\n', at);
        if (end != std::string::npos) port = out.substr(at + listening.size(), end - at - listening.size());
        return !port.empty();
    });
    return port;
}

// Records what the store asks of the program around it.
class RecordingHost : public IStoreHost {
public:
    void ShowMessageBox(const std::u16string& text) override {
        std::lock_guard<std::mutex> g(lock);
        boxes.push_back(text);
    }
    CTrayTexts Texts() const override {
        std::lock_guard<std::mutex> g(lock);
        return texts;
    }
    bool IsServerStopping() const override { return stopping; }
    void RequestListRefresh(win::DWORD&) override {
        std::lock_guard<std::mutex> g(lock);
        ++refreshes;
    }
    void ShowNotice(const std::u16string& text) override {
        std::lock_guard<std::mutex> g(lock);
        notices.push_back(text);
    }

    mutable std::mutex lock;
    CTrayTexts texts;
    bool stopping = false;
    int refreshes = 0;
    std::vector<std::u16string> boxes;
    std::vector<std::u16string> notices;
};

}  // namespace pexton::test
