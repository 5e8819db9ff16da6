/*
 * Writes received and posted messages through one formatter, so both directions share the counter
 * and the line layout. A received message is logged before the host's handler runs, a posted one
 * before it is posted.
 */
#include "testing/lib_host/message_log.h"

#include <cinttypes>

namespace lib_host {

CMessageLog::CMessageLog(Names names, std::FILE* out) : m_names(std::move(names)), m_out(out) { Create(); }

CMessageLog::~CMessageLog() { Destroy(); }

std::string CMessageLog::NameOf(win::UINT msg) const {
    const auto it = m_names.find(msg);
    return it == m_names.end() ? std::to_string(msg) : it->second + " (" + std::to_string(msg) + ")";
}

void CMessageLog::Line(const char* direction, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // Counts before the null check, so Count() also works for a log without an output file; notes
    // are not counted.
    ++m_nLines;
    if (!m_out) return;
    std::fprintf(m_out, "%s %s wParam=%" PRIdPTR " lParam=%" PRIdPTR "\n", direction, NameOf(msg).c_str(),
                 static_cast<intptr_t>(wParam), static_cast<intptr_t>(lParam));
    // Flushed at each line, so the log stays complete if the process dies later.
    std::fflush(m_out);
}

void CMessageLog::Note(const std::string& text) {
    if (!m_out) return;
    std::fprintf(m_out, "-- %s\n", text.c_str());
    std::fflush(m_out);
}

win::LRESULT CMessageLog::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    Line("<-", msg, wParam, lParam);
    return onMessage ? onMessage(msg, wParam, lParam) : 0;
}

win::BOOL CMessageLog::PostLogged(win::HWND to, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    Line("->", msg, wParam, lParam);
    return win::PostMessage(to, msg, wParam, lParam);
}

}  // namespace lib_host
