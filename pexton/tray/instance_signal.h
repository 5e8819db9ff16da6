#pragma once
// The word between a second copy of the tray program and the running one:
// the running copy listens on a local socket beside its single-instance
// lock (the user's runtime folder, only the user's own processes may
// speak), and a second copy asks it there to bring its message list to the
// front before it ends.
#include <QSocketNotifier>

#include <functional>
#include <memory>
#include <string>

namespace pexton {

// The socket of a single-instance name in the user's runtime folder; empty
// when there is none.
std::string InstanceSocketPath(const char* name);

class CInstanceSignal {
public:
    CInstanceSignal() = default;
    ~CInstanceSignal();
    CInstanceSignal(const CInstanceSignal&) = delete;
    CInstanceSignal& operator=(const CInstanceSignal&) = delete;

    // Listens for `name` (the caller holds its single-instance lock, so an
    // old socket left by an ended copy is replaced); `onShow` runs on the GUI
    // thread for each request of the user's own processes. False when the
    // socket cannot be made.
    bool Listen(const char* name, std::function<void()> onShow);

    // From a second copy: true when the running one took the request.
    static bool AskRunningToShow(const char* name);

private:
    void Accept();

    int m_fd = -1;
    std::string m_path;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_onShow;
};

}  // namespace pexton
