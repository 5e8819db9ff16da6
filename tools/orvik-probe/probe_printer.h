#pragma once
// The probe's output: one line per event, from any thread, in the order
// the events were seen; posted messages under their names.
#include <functional>
#include <mutex>
#include <string>

#include "platform/win/win_types.h"

namespace probe {

class CProbePrinter {
public:
    explicit CProbePrinter(std::function<void(const std::string&)> out) : m_out(std::move(out)) {}
    void Line(const std::string& text);
    // "posted WM_SERVER_EVENT 0x4000 site 2" and the like.
    void Posted(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

    static std::string MessageName(win::UINT message);

private:
    std::mutex m_lock;
    std::function<void(const std::string&)> m_out;
};

}  // namespace probe
