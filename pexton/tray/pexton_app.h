#pragma once
// The tray program's application: refuses a second instance (the named
// mutex "Tarvish"; the second copy says so and the running one brings its
// message list to the front), ends at once on the registration words, and
// runs the hidden main dialog for the whole life of the program.
#include "pexton/tray/tray_core.h"
#include "platform/win/sync.h"

#include <QString>

#include <string>
#include <vector>

namespace pexton {

inline constexpr const char* kSingleInstanceName = "Tarvish";

class CPextonApp {
public:
    enum class StartVerdict {
        Run,             // go on to the main dialog
        Registration,    // "RegServer" / "UnregServer": nothing to register here
        SecondInstance,  // another copy runs: told the user; end
        SocketsFailed,   // told the user; end
    };

    explicit CPextonApp(CTrayCoreOptions options = CTrayCoreOptions());
    ~CPextonApp();
    CPextonApp(const CPextonApp&) = delete;
    CPextonApp& operator=(const CPextonApp&) = delete;

    // The checks before the main dialog; `words` are the command line's
    // arguments after the program's name. Holds the single-instance mutex
    // from a Run verdict until the object goes.
    StartVerdict InitInstance(const std::vector<std::string>& words);
    // What a second copy told its user (empty for any other verdict).
    const QString& GetSecondInstanceText() const { return m_strSecondInstance; }
    // Runs the hidden dialog until it ends (the Exit command, or SIGINT or
    // SIGTERM when `signalFd` is a signal descriptor for them). The exit code.
    int Run(int signalFd = -1);

    // True when the text behind a '-' or '/' of the command line, up to its
    // end, is "RegServer" or "UnregServer" in any case.
    static bool HasRegistrationWord(const std::string& commandLine);

private:
    CTrayCoreOptions m_options;
    win::HANDLE m_hMutex = nullptr;
    QString m_strSecondInstance;
};

}  // namespace pexton
