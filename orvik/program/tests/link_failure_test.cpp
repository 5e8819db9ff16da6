// The site's link as the user meets it when it goes wrong, in the real
// program against the simulated recorder or a raw peer on loopback: a
// log-in that gets no valid answer ends in the log-in failure box naming
// the site, which stays not connected; a recorder that stands still is
// noticed and treated as lost; a recorder user without a password logs
// on; and a listed backup whose folder is missing is refused with its
// message.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "libs/varrow/varrow.h"
#include "libs/varrow/varrow_dlg.h"
#include "orvik/core/net/connection_queue.h"
#include "orvik/core/site_info.h"
#include "orvik/panels/b_search_info_list.h"
#include "orvik/program/tests/live_tiles.h"
#include "orvik/program/tests/program_session.h"
#include "orvik/program/tests/search_steps.h"
#include "orvik/program/tests/user_input.h"
#include "orvik/ui/dvr_tree.h"
#include "orvik/ui/main_frame.h"
#include "orvik/ui/main_menu_bar.h"
#include "orvik/ui/remote_login_dlg.h"
#include "platform/ui/menu.h"
#include "platform/win/pump_wait.h"
#include "testing/support/screenshot.h"

namespace {

namespace fs = std::filesystem;
using tk_recorder::FaultKind;

// Index the store, the tree and the connection queue are asked with; the same site's keys in
// connect.ini carry the suffix 1, as in port1.
constexpr int kSite = 0;
const QString kSiteName = QStringLiteral("Demo recorder");
// Compared with the box's whole text, so it has to repeat the name in kSiteName exactly.
const QString kLoginFailed = QStringLiteral("Site Name : Demo recorder\n\nLogin failed.");
// The log-in's connect and answer waits are 10 s each; the rest is slack
// for a loaded machine.
constexpr win::DWORD kFailureWaitMs = 60000;
constexpr win::DWORD kLogOnWaitMs = 30000;

// A peer on loopback that takes the connection and then misbehaves.
class CRawPeer {
public:
    // FailureCase keeps a Kind as an int with -1 for no peer, so the values have to stay at 0 or
    // above; the implicit numbering from 0 sees to that.
    enum Kind { NeverAnswers, RandomBytes, HugeLength, OneByteASecond };

    // Listens on a port of the system's choosing, so that parallel runs do not collide. If a
    // socket call fails, the constructor returns with Port() still 0 and no thread started; the
    // test checks for that 0.
    explicit CRawPeer(Kind kind) : m_kind(kind) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so sin_port is 0 and bind picks a free port; getsockname then writes the chosen
        // one back into the same struct.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_listen, 4) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        m_port = ntohs(a.sin_port);
        // Started last: the worker uses m_listen, which has to be listening by then.
        m_thread = std::thread([this] { Serve(); });
    }
    // The worker polls and accepts on m_listen, so it is joined before the socket is closed. The
    // join may take up to about 2 s when the worker is in Misbehave's first wait, otherwise about
    // a tenth of a second.
    ~CRawPeer() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_listen >= 0) ::close(m_listen);
    }
    int Port() const { return m_port; }

private:
    // Also true when the other side has hung up or the socket has an error, since poll reports
    // those unasked; the recv or accept that follows then returns without blocking. A timeout or a
    // failed poll gives false.
    bool Readable(int fd, int ms) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }
    // One thread does it all: it accepts, misbehaves once per connection, then keeps the
    // connection open and swallows what arrives. While Misbehave runs nobody else is accepted;
    // further connections wait in the listen backlog.
    void Serve() {
        std::vector<int> peers;
        while (!m_stop) {
            // The 100 ms limit is what lets the loop see m_stop when nobody connects.
            if (Readable(m_listen, 100)) {
                const int fd = ::accept(m_listen, nullptr, nullptr);
                if (fd >= 0) {
                    // Kept open even after misbehaving: a close would tell the client that the
                    // link is gone, and its own time limit would go untested.
                    peers.push_back(fd);
                    Misbehave(fd);
                }
            }
            // Takes whatever the clients have sent, without waiting, and drops it. A connection
            // the client has closed gives 0 from recv, which ends its inner loop; the descriptor
            // stays in the list until the end.
            char sink[4096];
            for (int fd : peers)
                while (Readable(fd, 0) && ::recv(fd, sink, sizeof sink, 0) > 0) {
                }
        }
        for (int fd : peers) ::close(fd);
    }
    // Waits up to 2 s for the client's first bytes but leaves them in the socket for Serve's
    // drain; if none come it goes on regardless. The sends use MSG_NOSIGNAL because a client that
    // has already hung up would otherwise end the test process with SIGPIPE.
    void Misbehave(int fd) {
        // Whatever comes first, the log-in request is taken before answering.
        Readable(fd, 2000);
        switch (m_kind) {
        case NeverAnswers: break;
        case RandomBytes: {
            // A fixed seed gives the same junk on each run, so a failure can be repeated.
            std::mt19937 bytes(122);
            std::vector<uint8_t> junk(4096);
            for (uint8_t& b : junk) b = static_cast<uint8_t>(bytes());
            ::send(fd, junk.data(), junk.size(), MSG_NOSIGNAL);
            break;
        }
        case HugeLength: {
            // Nothing follows these eight bytes and the connection stays open, so the client gets
            // no end of stream to cut its wait short.
            const uint8_t message[] = {0xF0, 0xFF, 0xFF, 0xFF, '1', '1', '0', 0};
            ::send(fd, message, sizeof message, MSG_NOSIGNAL);
            break;
        }
        case OneByteASecond: {
            // An accepted log-in, but slower than any log-in may take.
            const uint8_t message[] = {8, 0, 0, 0, '1', '1', '0', 0, 1, 0, 0, 0};
            // The first byte goes at once and each later one a second after the one before, so the
            // twelfth leaves after about 11 s, past the 10 s answer wait. Bytes keep arriving all
            // the while, so a time limit restarted by each byte would not catch this.
            for (uint8_t b : message) {
                if (m_stop) return;
                ::send(fd, &b, 1, MSG_NOSIGNAL);
                // One second in ten slices, so that the destructor's join is not held up for a
                // whole one.
                for (int i = 0; i < 10 && !m_stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            break;
        }
        }
    }

    Kind m_kind;
    int m_listen = -1;
    // Stays 0 unless the socket is really listening.
    int m_port = 0;
    // Set by the destructor's thread and read by the worker, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Binary, so that line ends come through unchanged; a file that cannot be opened gives an empty
// string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The working folder's site list changed as the site dialog would save it.
// Every line `key=...` becomes `key=value`.
void EditSiteList(const std::string& key, const std::string& value) {
    // The relative path is resolved against the folder current at the call, so this is called from
    // beforeStart, ahead of the program reading its list.
    std::string list = ReadFile("connect.ini");
    // With key port1 and value 5000, "port1=19001" becomes "port1=5000", and the search goes on 6
    // characters further, behind the "=". The "=" in the search keeps a key such as UserPass10 out
    // of a search for UserPass1.
    for (size_t at = 0; (at = list.find(key + "=", at)) != std::string::npos; at += key.size() + 1) {
        // A match in the middle of a line is the tail of a longer key or part of a value, and is
        // left alone.
        if (at != 0 && list[at - 1] != '\n') continue;
        // Stops before \r or \n, so the line keeps its own ending; a last line without one is
        // replaced up to the end of the text.
        const size_t end = list.find_first_of("\r\n", at);
        list.replace(at, (end == std::string::npos ? list.size() : end) - at, key + "=" + value);
    }
    // The temporary stream closes at the end of the statement, so the new list is on disk when the
    // function returns.
    std::ofstream("connect.ini", std::ios::binary) << list;
}

// Looks at the top items and their direct children, no deeper, and returns the first whose text
// matches exactly, or null.
ui::HTREEITEM FindItem(const ui::CTreeCtrl& tree, const QString& text) {
    for (ui::HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) {
        if (tree.GetItemText(item) == text) return item;
        for (ui::HTREEITEM c = tree.GetChildItem(item); c; c = tree.GetNextSiblingItem(c))
            if (tree.GetItemText(c) == text) return c;
    }
    return nullptr;
}

// A right click on the site in the live tree and `command` from its menu
// (or the menu closed again when `choose` is false); false when the menu did
// not offer it.
bool ChooseFromSiteMenu(programtest::CProgramSession& session, win::UINT command, bool choose = true) {
    orvik::CDVRTree* tree = session.Frame().GetLiveTree();
    const ui::HTREEITEM item = tree ? FindItem(*tree, kSiteName) : nullptr;
    win::RECT r{};
    if (!item || !tree->GetItemRect(item, &r, TRUE)) return false;
    // Stays false when the click brings up no menu at all, so such a click counts as not offered.
    bool offered = false;
    // Stands in for the user at the popup menu: returning the command picks it, returning 0 closes
    // the menu without a choice.
    session.Modal().onMenu = [&](ui::CMenu& menu) -> ui::UINT {
        offered = (menu.GetMenuState(command, ui::MF_BYCOMMAND) & ui::MF_GRAYED) == 0;
        return offered && choose ? command : 0u;
    };
    QTest::mouseClick(tree->GetWidget(), Qt::RightButton, Qt::NoModifier,
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    // The handler refers to this function's locals, so it must not outlive the call.
    session.Modal().onMenu = nullptr;
    return offered;
}

// The tree shows the site as not connected.
bool TreeShowsNotConnected(orvik::CMainFrame& frame) {
    orvik::CDVRTree* tree = frame.GetLiveTree();
    int image = -1, selected = -1;
    return tree && tree->GetItemImage(tree->FindSiteItem(kSite), image, selected) &&
           image == orvik::CDVRTree::IMAGE_SITE;
}

// The box as the user sees it, drawn by the same box class the program
// uses, saved beside the other pictures.
void ShotOfBox(const ui::CTestModalService::Box& box, const QString& name) {
    // Shown without exec, so it does not block; the 200 ms let it paint before it is grabbed. A
    // file is written only when ZR_SCREENSHOT_DIR is set.
    QMessageBox shown;
    shown.setWindowTitle(box.caption);
    shown.setText(box.text);
    shown.setStandardButtons(QMessageBox::Ok);
    shown.show();
    win::PumpWaitFor([] { return false; }, 200);
    if (const char* dir = std::getenv("ZR_SCREENSHOT_DIR"); dir && *dir)
        shown.grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

// ---- log-in failures ----

struct FailureCase {
    const char* name;
    std::vector<FaultKind> faults;  // of the simulated recorder
    int rawPeer;                    // a CRawPeer::Kind in its place, or -1
};

// Lets gtest print a case by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.name; }

class LoginFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(LoginFailure, EndsInTheFailureBoxNamingTheSiteAndTheSiteStaysOff) {
    const FailureCase& c = GetParam();
    // Declared before the session, so it is destroyed after it and the program never outlives its
    // peer.
    std::unique_ptr<CRawPeer> peer;
    if (c.rawPeer >= 0) peer = std::make_unique<CRawPeer>(static_cast<CRawPeer::Kind>(c.rawPeer));
    programtest::SessionOptions options;
    // The log-in has to start from the menu: the test waits on the queue's JOB_MANUAL count.
    options.autoConnect = false;
    options.adjustScenario = [&](tk_recorder::TkScenario& s) {
        for (FaultKind f : c.faults) s.faults.push_back({f, ""});
    };
    options.beforeStart = [&] {
        if (peer) EditSiteList("port1", std::to_string(peer->Port()));
    };
    programtest::CProgramSession session(options);
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    if (peer) {
        ASSERT_NE(peer->Port(), 0);
    }
    orvik::CMainFrame& frame = session.Frame();
    orvik::CSiteInfo& store = frame.GetSiteStore();

    ASSERT_TRUE(ChooseFromSiteMenu(session, orvik::CDVRTree::ID_CONNECT));
    ASSERT_TRUE(win::PumpWaitFor([&] { return !session.Modal().boxes.empty(); }, kFailureWaitMs))
        << "the log-in failed without a word";
    EXPECT_EQ(session.Modal().boxes[0].text, kLoginFailed);
    // The box can appear while the job is still in the queue. The checks below wait for the job to
    // go, so that a second box or a retry would show.
    ASSERT_TRUE(win::PumpWaitFor([&] { return frame.GetConnectionQueue()->CountJobs(orvik::JOB_MANUAL) == 0; },
                                 kFailureWaitMs));
    EXPECT_EQ(session.Modal().boxes.size(), 1u) << session.Modal().boxes.back().text.toStdString();
    EXPECT_EQ(store.GetConnectState(kSite), 0);
    EXPECT_EQ(frame.GetConnectionQueue()->GetJobKind(kSite), -1) << "a failed log-in is not tried again";
    EXPECT_TRUE(win::PumpWaitFor([&] { return TreeShowsNotConnected(frame); }, 5000));
    for (int tile = 0; tile < 16; ++tile) EXPECT_EQ(store.GetTileMap().GetKeyFrameSeen(tile), 0) << "tile " << tile;
    // The menu offers to connect again.
    EXPECT_TRUE(ChooseFromSiteMenu(session, orvik::CDVRTree::ID_CONNECT, false));
    // The refusal means something because the line above has just shown that the menu does open.
    EXPECT_FALSE(ChooseFromSiteMenu(session, orvik::CDVRTree::ID_LOGOFF, false));
    // The size check comes first because the raw-peer cases have an empty fault list.
    if (c.faults.size() == 1 && c.faults[0] == FaultKind::Refuse) {
        ShotOfBox(session.Modal().boxes[0], "orvik-login-failed-box");
        testutil::SaveScreenshot(frame.GetSafeHwnd(), "orvik-login-failed");
    }
}

INSTANTIATE_TEST_SUITE_P(Link, LoginFailure,
                         testing::Values(FailureCase{"RecorderNotRunning", {FaultKind::Refuse}, -1},
                                         FailureCase{"Silent", {FaultKind::Silent}, -1},
                                         FailureCase{"CloseMidMessage", {FaultKind::CloseMidMessage}, -1},
                                         FailureCase{"BadPadding", {FaultKind::BadPadding}, -1},
                                         FailureCase{"ShortLength", {FaultKind::ShortLength}, -1},
                                         FailureCase{"LongLength", {FaultKind::LongLength}, -1},
                                         FailureCase{"AcceptsAndNeverAnswers", {}, CRawPeer::NeverAnswers},
                                         FailureCase{"RandomBytes", {}, CRawPeer::RandomBytes},
                                         FailureCase{"HugeLengthWord", {}, CRawPeer::HugeLength},
                                         FailureCase{"OneByteASecond", {}, CRawPeer::OneByteASecond}),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// ---- a recorder that stands still ----

// The recorder stops as a stopped process does (no keep-alive, no picture,
// nothing read): once it is silent past the installation's limit the site
// is lost by the same path a broken link takes.
TEST(StalledRecorder, IsTreatedAsALostSite) {
    programtest::SessionOptions options;
    // At one keep-alive every 300 ms, five fit into the limit of 1500 set below, so a late one
    // does not lose the site.
    options.adjustScenario = [](tk_recorder::TkScenario& s) { s.keepAliveMs = 300; };
    options.extraSettings = "\n[Link]\nSilenceLimit=1500\n";
    programtest::CProgramSession session(options);
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    orvik::CMainFrame& frame = session.Frame();
    orvik::CSiteInfo& store = frame.GetSiteStore();
    ASSERT_TRUE(session.WaitLoggedOn(kSite, kLogOnWaitMs));
    const std::vector<int> tiles = programtest::PictureTiles(store, session.Scenario());
    int still = -1;
    // Pictures have to be live first, or the cleared tiles checked after the freeze would prove
    // nothing.
    ASSERT_FALSE(programtest::GrabLiveVideo(frame, tiles, kLogOnWaitMs, &still).isNull()) << "tile " << still;
    store.SetCurrentSite(kSite);
    auto* page = static_cast<varrow::CVarrowDlg*>(ui::CWnd::FromHandle(DLL_GetStatusHwnd()));
    ASSERT_NE(page, nullptr);
    // Keep-alives arrive and keep the site.
    ASSERT_TRUE(win::PumpWaitFor([&] { return store.GetSiteInfo(kSite)->dwLastSeen != 0; }, kLogOnWaitMs));
    // Longer than the silence limit: a site still in state 3 afterwards was kept by what the
    // recorder sends.
    win::PumpWaitFor([] { return false; }, 2000);
    EXPECT_EQ(store.GetConnectState(kSite), 3);

    session.Recorder().Freeze(true);
    ASSERT_TRUE(win::PumpWaitFor([&] { return store.GetConnectState(kSite) == 0; }, kFailureWaitMs))
        << "the stalled recorder still looks live";
    for (int tile : tiles) EXPECT_EQ(store.GetTileMap().GetTileState(tile), 0) << "tile " << tile;
    EXPECT_TRUE(win::PumpWaitFor([&] { return TreeShowsNotConnected(frame); }, 5000));
    EXPECT_TRUE(win::PumpWaitFor([&] { return !page->IsConnected(); }, 5000)) << "the status page still shows it";
    // Unlike a failed manual log-in, which leaves no job, a lost site is queued for reconnection,
    // and without a box.
    EXPECT_EQ(frame.GetConnectionQueue()->GetJobKind(kSite), static_cast<int>(orvik::JOB_RECONNECT));
    EXPECT_TRUE(session.Modal().boxes.empty()) << session.Modal().boxes[0].text.toStdString();
    win::PumpWaitFor([] { return false; }, 300);  // the cleared tiles painted
    testutil::SaveScreenshot(frame.GetSafeHwnd(), "orvik-stalled-recorder");
    // Thawed before the session is torn down, so the program closes against a recorder that runs
    // again.
    session.Recorder().Freeze(false);
}

// ---- a recorder user without a password ----

enum class LogOnWay { AutoConnection, Connect, UserLogIn };

class EmptyPassword : public testing::TestWithParam<LogOnWay> {};

// Logs on by three routes: at the start by itself, by the menu's connect command, and by its
// log-on command, which asks for user and password. All three have to end logged on without a
// message box, and only the last may show the dialog.
TEST_P(EmptyPassword, TheUserLogsOn) {
    const LogOnWay way = GetParam();
    programtest::SessionOptions options;
    options.autoConnect = way == LogOnWay::AutoConnection;
    // The recorder's administrator as it comes: without a password.
    options.adjustScenario = [](tk_recorder::TkScenario& s) { s.accounts.clear(); };
    // The list stores the password and its length under separate keys, so both are changed to
    // agree.
    options.beforeStart = [] {
        EditSiteList("UserPass1", "");
        EditSiteList("UserPWLen1", "0");
    };
    options.answerOther = [](ui::CDialog& d) {
        if (d.GetTemplateId() != orvik::CRemoteLoginDlg::IDD) return int(ui::IDCANCEL);
        d.SetDlgItemText(orvik::CRemoteLoginDlg::IDC_USER, QStringLiteral("admin"));
        d.SetDlgItemText(orvik::CRemoteLoginDlg::IDC_PASSWORD, QString());
        d.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, ui::BN_CLICKED), 0);
        // If OK did not end the dialog, it is cancelled here; the log-on wait then fails instead
        // of the test hanging in the dialog.
        return d.HasEnded() ? d.GetEndCode() : int(ui::IDCANCEL);
    };
    programtest::CProgramSession session(options);
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    if (way == LogOnWay::Connect) {
        ASSERT_TRUE(ChooseFromSiteMenu(session, orvik::CDVRTree::ID_CONNECT));
    } else if (way == LogOnWay::UserLogIn) {
        ASSERT_TRUE(ChooseFromSiteMenu(session, orvik::CDVRTree::ID_LOGON));
    }
    EXPECT_TRUE(session.WaitLoggedOn(kSite, kLogOnWaitMs));
    EXPECT_TRUE(session.Modal().boxes.empty()) << session.Modal().boxes[0].text.toStdString();
    // The modal service records the template id of the dialogs it was asked to show, so the count
    // tells whether the log-in dialog came up.
    const bool asked = std::count(session.Modal().dialogs.begin(), session.Modal().dialogs.end(),
                                  static_cast<ui::UINT>(orvik::CRemoteLoginDlg::IDD)) > 0;
    EXPECT_EQ(asked, way == LogOnWay::UserLogIn) << "the stored user needs no dialog";
}

INSTANTIATE_TEST_SUITE_P(Link, EmptyPassword,
                         testing::Values(LogOnWay::AutoConnection, LogOnWay::Connect, LogOnWay::UserLogIn),
                         [](const testing::TestParamInfo<LogOnWay>& info) {
                             switch (info.param) {
                             case LogOnWay::AutoConnection: return std::string("AutoConnection");
                             case LogOnWay::Connect: return std::string("Connect");
                             default: return std::string("UserLogIn");
                             }
                         });

// ---- a listed backup whose folder is missing ----

TEST(MissingBackup, GivesItsMessageAndTheModeStays) {
    programtest::CProgramSession session;
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    orvik::CMainFrame& frame = session.Frame();
    ASSERT_NO_FATAL_FAILURE(programtest::EnterSearchMode(frame));
    // Removed after the start, as the session's start sets up the working folder; the list of
    // backups still names the set.
    fs::remove_all("DemoBackup");
    // Collected for the failure message, to tell an empty list from a wrong entry.
    QStringList listed;
    session.AnswerOtherDialogs([&](ui::CDialog& d) {
        if (d.GetTemplateId() != orvik::CBSearchInfoList::IDD) return int(ui::IDCANCEL);
        auto& list = static_cast<orvik::CBSearchInfoList&>(d);
        for (int row = 0; row < list.GetGrid().RowCountGet(); ++row) listed << list.GetGrid().GetCellText(0, row);
        list.GetGrid().SelectionSet(0);
        list.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, ui::BN_CLICKED), 0);
        return list.HasEnded() ? list.GetEndCode() : int(ui::IDCANCEL);
    });
    ASSERT_TRUE(programtest::ChooseMenuCommand(frame, orvik::ID_FILE_BACKUP_SEARCH));
    ASSERT_TRUE(win::PumpWaitFor([&] { return !session.Modal().boxes.empty(); }, 10000))
        << "listed: " << listed.join(", ").toStdString() << "; mode " << frame.GetScreenMode();
    EXPECT_EQ(session.Modal().boxes[0].text, QStringLiteral("No data exists !"));
    // Gives a late change of mode or a second box time to appear before both are ruled out.
    win::PumpWaitFor([] { return false; }, 500);
    EXPECT_EQ(frame.GetScreenMode(), orvik::SCREEN_PLAYBACK);
    EXPECT_EQ(session.Modal().boxes.size(), 1u);
}

}  // namespace
