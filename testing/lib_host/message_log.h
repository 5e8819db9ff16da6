#pragma once
// The notify window of a hosted library: every message it gets is written to
// a log, one line each, with the message's name when the host knows it, and
// may be answered by the host program. Messages the host posts to the
// library are written through PostLogged.
#include "platform/win/message_target.h"

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace lib_host {

class CMessageLog : public win::CMessageTarget {
public:
    using Names = std::map<win::UINT, std::string>;

    // Registered on the calling thread; lines go to `out`.
    CMessageLog(Names names, std::FILE* out);
    ~CMessageLog() override;

    // Runs after the message was logged; its result is the answer.
    std::function<win::LRESULT(win::UINT, win::WPARAM, win::LPARAM)> onMessage;

    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    // Posts to the library's window and logs it.
    win::BOOL PostLogged(win::HWND to, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
    // A free line of the log.
    void Note(const std::string& text);

    // "NAME (number)" or the number alone.
    std::string NameOf(win::UINT msg) const;
    size_t Count() const { return m_nLines; }

private:
    void Line(const char* direction, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

    Names m_names;
    std::FILE* m_out;
    size_t m_nLines = 0;
};

}  // namespace lib_host
