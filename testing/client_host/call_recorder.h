#pragma once
// The record of a double's calls: each call as text ("Login 2",
// "ClearTile 0", ...), answered with the scripted result of its name
// (default 1).
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace clienthost {

// The arguments of a recorded call as text: "1 2 3".
std::string JoinArgs(std::initializer_list<long long> values);

class CCallRecorder {
public:
    void SetResult(const std::string& name, int result);
    std::vector<std::string> Calls();
    bool Called(const std::string& prefix);
    // Forgets the calls so far (a long-running fuzz program's doubles).
    void ClearCalls();

protected:
    int Record(const std::string& name, const std::string& args = {});

private:
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::map<std::string, int> m_results;
};

}  // namespace clienthost
