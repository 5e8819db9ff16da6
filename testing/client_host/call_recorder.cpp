#include "testing/client_host/call_recorder.h"

namespace clienthost {

std::string JoinArgs(std::initializer_list<long long> values) {
    std::string out;
    for (long long v : values) {
        if (!out.empty()) out += ' ';
        out += std::to_string(v);
    }
    return out;
}

void CCallRecorder::SetResult(const std::string& name, int result) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_results[name] = result;
}

std::vector<std::string> CCallRecorder::Calls() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_calls;
}

void CCallRecorder::ClearCalls() {
    std::lock_guard<std::mutex> g(m_mutex);
    std::vector<std::string>().swap(m_calls);
}

bool CCallRecorder::Called(const std::string& prefix) {
    std::lock_guard<std::mutex> g(m_mutex);
    for (const auto& c : m_calls)
        if (c.rfind(prefix, 0) == 0) return true;
    return false;
}

int CCallRecorder::Record(const std::string& name, const std::string& args) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_calls.push_back(args.empty() ? name : name + " " + args);
    auto it = m_results.find(name);
    return it == m_results.end() ? 1 : it->second;
}

}  // namespace clienthost
