/*
 * Decides whether this process may start, then keeps the main dialog's event loop going until the
 * dialog ends. InitInstance comes first and tests the registration words, the sockets and the
 * single-instance mutex in that order; only the Run verdict leaves m_hMutex set, and Run listens
 * for second copies only when it is. Exit signals and requests from second copies are turned into
 * commands posted to the dialog, so they take the same path as the tray menu.
 */
#include "pexton/tray/pexton_app.h"

#include "pexton/core/net_socket.h"
#include "pexton/tray/instance_signal.h"
#include "pexton/tray/pexton_dlg.h"
#include "pexton/tray/pexton_ids.h"
#include "platform/ui/modal_service.h"
#include "platform/win/last_error.h"
#include "platform/win/named_mutex.h"

#include <QEventLoop>
#include <QSocketNotifier>

#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace pexton {

namespace {

// The size test comes first, so std::equal cannot run past the end of b. The casts are needed
// because std::tolower is undefined for negative char values.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

CPextonApp::CPextonApp(CTrayCoreOptions options) : m_options(std::move(options)) {}

CPextonApp::~CPextonApp() {
    if (m_hMutex) win::CloseHandle(m_hMutex);
}

// Tries each '-' and '/' in turn and compares everything behind it. "/a -regserver" matches at the
// dash, while "-RegServer x" does not, because the rest is "RegServer x".
bool CPextonApp::HasRegistrationWord(const std::string& commandLine) {
    for (size_t i = 0; i < commandLine.size(); ++i) {
        if (commandLine[i] != '-' && commandLine[i] != '/') continue;
        const std::string_view rest = std::string_view(commandLine).substr(i + 1);
        if (EqualsNoCase(rest, "UnregServer") || EqualsNoCase(rest, "RegServer")) return true;
    }
    return false;
}

CPextonApp::StartVerdict CPextonApp::InitInstance(const std::vector<std::string>& words) {
    std::string commandLine;
    for (const std::string& w : words) commandLine += (commandLine.empty() ? "" : " ") + w;
    // The program registers no classes: the registration words only end it.
    if (HasRegistrationWord(commandLine)) return StartVerdict::Registration;
    if (!CNetSocket::StartSockets(0x0202)) {
        ui::AfxMessageBox(QStringLiteral("Windows sockets initialization failed."));
        return StartVerdict::SocketsFailed;
    }
    win::HANDLE mutex = win::CreateMutex(nullptr, TRUE, kSingleInstanceName);
    // CreateMutex returns a valid handle even when the name already exists; only the last error
    // tells the two apart, so it is read before any other call. That handle is closed here and
    // m_hMutex stays null.
    if (!mutex || win::GetLastError() == win::ERROR_ALREADY_EXISTS) {
        if (mutex) win::CloseHandle(mutex);
        m_strSecondInstance =
            CInstanceSignal::AskRunningToShow(kSingleInstanceName)
                ? QStringLiteral("Pexton is already running. Its message list is brought to the front.")
                : QStringLiteral("Pexton is already running; look for its icon in the tray.");
        ui::AfxMessageBox(m_strSecondInstance, ui::MB_OK | ui::MB_ICONINFORMATION);
        return StartVerdict::SecondInstance;
    }
    m_hMutex = mutex;
    return StartVerdict::Run;
}

int CPextonApp::Run(int signalFd) {
    CPextonDlg dialog(m_options);
    QEventLoop loop;
    // Set before the window is created, since the dialog may end during its creation.
    dialog.SetEndHandler([&loop] { loop.quit(); });
    std::unique_ptr<QSocketNotifier> signalNotifier;
    if (signalFd >= 0) {
        signalNotifier = std::make_unique<QSocketNotifier>(signalFd, QSocketNotifier::Read);
        QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, [signalFd, &dialog] {
            signalfd_siginfo info;
            // Reading takes the signal off the descriptor; left unread, it would make the notifier
            // fire again and again. An incomplete record is ignored.
            if (::read(signalFd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return;
            // A signal ends the program as the Exit command does, in order.
            if (!dialog.IsExiting()) dialog.PostMessage(win::WM_COMMAND, ID_APP_EXIT_PEXTON, 0);
        });
    }
    // A second copy asks for the message list: "Check Message Box".
    CInstanceSignal secondCopies;
    if (m_hMutex)
        secondCopies.Listen(kSingleInstanceName,
                            [&dialog] { dialog.PostMessage(win::WM_COMMAND, ID_CHECK_MESSAGE_BOX, 0); });
    if (!dialog.CreateModalWindow()) return 1;
    // A quit() given before exec() has no effect, so entering the loop after the dialog has ended
    // would wait forever.
    if (!dialog.HasEnded()) loop.exec();
    // Goes before the window, so that a late signal cannot post to a destroyed dialog.
    signalNotifier.reset();
    dialog.DestroyWindow();
    return 0;
}

}  // namespace pexton
