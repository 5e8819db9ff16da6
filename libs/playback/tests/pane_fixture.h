/*
 * Builds a working control pane for the tests and gives them the host's side of the conversation.
 * PaneFixture writes the language files and pictures, creates host, notify window and pane in that
 * order, and drops the messages of creation. Tests then act through Click for the user and Host
 * for the host program, and read the result from the controls or from Take. Take and Commands both
 * empty the same list, so a message can be looked at once.
 */
#pragma once
// A control pane on a host window in a working folder of its own, with a
// language file, a play table and a notify window that records what the pane
// posts.
#include "libs/playback/control_pane_wnd.h"
#include "platform/ui/dialog.h"
#include "platform/win/pump_wait.h"
#include "testing/support/file_bytes.h"
#include "testing/support/recording_target.h"
#include "testing/support/temp_folder.h"

#include <QApplication>

#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace playback_test {

using namespace playback;

// Qt events are run before and after the window messages, because handling a message can queue new
// Qt work such as a repaint.
inline void Pump() {
    QApplication::processEvents();
    win::PumpPendingMessages();
    QApplication::processEvents();
}

inline constexpr const char* kEnglishTexts =
    "[PLAYBACK]\nID_PLAYBACK_SPEED=Speed\nID_PLAYBACK_CAMERA=Camera\nID_PLAYBACK_NOCAMERA=No Camera\n"
    "ID_PLAYBACK_SELECTALL=Select All\nID_PLAYBACK_PAGE=Page\n\n[CALENDAR]\nID_CALENDAR_TODAY=Go to "
    "today\nID_CALENDAR_CLOSE=Close\n";
// Holds two of the English keys and no calendar section, so a German pane also meets texts its
// file lacks.
inline constexpr const char* kGermanTexts = "[PLAYBACK]\nID_PLAYBACK_SPEED=Tempo\nID_PLAYBACK_CAMERA=Kamera\n";

// Larger than the 726 by 128 pane, so the pane fits inside it.
class HostWindow : public ui::CDialog {
public:
    HostWindow() : CDialog(901) { SetInitialSize(760, 160); }
};

struct PaneFixture {
    // Declared first, so the folder is there before files are written by relative path and is
    // destroyed after the other members.
    testutil::WorkingFolder folder;
    // The pane gets a pointer to the table in this block, so tests change the play data by writing
    // here. It is declared before the pane and outlives it.
    std::unique_ptr<CHANNEL_PLAY_BLOCK> block = std::make_unique<CHANNEL_PLAY_BLOCK>();
    HostWindow host;
    testutil::RecordingTarget notify;
    std::unique_ptr<CControlPaneWnd> pane;

    // `shippedTexts`: the project's language files instead of the test's.
    explicit PaneFixture(win::WORD langId = 1033, bool shippedTexts = false) {
        if (shippedTexts) {
            std::filesystem::copy(std::filesystem::path(ZR_SOURCE_DIR) / "data/Language", "Language",
                                  std::filesystem::copy_options::recursive);
        } else {
            std::filesystem::create_directories("Language");
            testutil::WriteBytes("Language/English.ini", kEnglishTexts);
            testutil::WriteBytes("Language/German.ini", kGermanTexts);
        }
        // The button pictures of the working folder.
        std::filesystem::create_directories("Image");
        // Pictures and language files must be in place before the pane is created further down.
        for (const char* name : {"calendar.bmp", "Zoom.bmp", "Playbutton.bmp"})
            std::filesystem::copy_file(std::filesystem::path(ZR_SOURCE_DIR) / "data/Image" / name,
                                       std::filesystem::path("Image") / name);
        // All flags start at zero, so a test sees just the recordings it sets itself.
        std::memset(block.get(), 0, sizeof(*block));
        host.Create(901);
        tagPaneCreateInfo info{win::RECT{0, 0, 726, 128}, host.GetSafeHwnd(), notify.GetSafeHwnd(), &block->table,
                               langId};
        pane = std::make_unique<CControlPaneWnd>(info);
        pane->CreatePane(&host);
        Pump();
        // Creation posts messages of its own; without this the first Take of each test would
        // return them.
        notify.messages.clear();
    }
    ~PaneFixture() {
        // The pane's window lies on the host window, so it is destroyed while the host still
        // exists.
        pane.reset();
        host.DestroyWindow();
    }

    // What the pane posted since the last look, then forgotten.
    std::vector<testutil::RecordingTarget::Message> Take() {
        Pump();
        auto out = std::move(notify.messages);
        // A moved-from vector has no specified content, so it is cleared to be surely empty.
        notify.messages.clear();
        return out;
    }
    // The WM_PANE_COMMAND (code, argument) pairs of Take().
    std::vector<std::pair<int, int>> Commands() {
        // Messages other than commands are dropped here as well; a test that needs both kinds has
        // to use Take.
        std::vector<std::pair<int, int>> out;
        for (const auto& m : Take())
            if (m.msg == WM_PANE_COMMAND) out.emplace_back(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
        return out;
    }
    void Click(win::UINT id) {
        // Goes to the pane and not through the button, so a disabled button does not stop it. It
        // returns when the pane has finished, which for a modal dialog means after the dialog has
        // closed.
        pane->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(static_cast<win::WORD>(id), ui::BN_CLICKED), 0);
    }
    // Posts as the host does, then pumps, so the message has been handled on return.
    void Host(win::UINT msg, win::WPARAM wParam = 0, win::LPARAM lParam = 0) {
        pane->PostMessage(msg, wParam, lParam);
        Pump();
    }
    ui::CWnd* Item(win::UINT id) const { return pane->GetDlgItem(static_cast<int>(id)); }
    // A control that does not exist counts as disabled.
    bool Enabled(win::UINT id) const { return Item(id) && Item(id)->IsWindowEnabled(); }
    QString Text(win::UINT id) const { return pane->GetDlgItemText(static_cast<int>(id)); }

    // A camera that plays: connection value 2, camera `camera` on channel
    // `channel` of a site of `siteType`.
    static tagPaneCameraInfo Camera(int camera, int channel = 0, int siteType = 3) {
        tagPaneCameraInfo c{};
        const char16_t name[] = u"Depot";
        // The size includes the terminating zero: six characters for the five letters of the name.
        std::memcpy(c.siteName, name, sizeof(name));
        c.camera = camera;
        c.channel = channel;
        c.connection = 2;
        c.siteType = siteType;
        c.covert = 0;
        return c;
    }
    void ShowCamera(const tagPaneCameraInfo& camera) {
        // The message carries just an address, so the data is copied into the fixture, where it
        // stays valid after the caller's camera is gone.
        shownCamera = camera;
        Host(WM_PANE_CAMERA_INFO, reinterpret_cast<win::WPARAM>(&shownCamera));
    }
    tagPaneCameraInfo shownCamera{};
};

}  // namespace playback_test
