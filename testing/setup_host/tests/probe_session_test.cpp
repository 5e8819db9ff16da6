// The probe plug-in in the test host: bound by name, created in the host's
// area, its messages answered as the main program answers them.
#include "testing/setup_host/probe/probe_frame.h"
#include "testing/setup_host/setup_session.h"
#include "testing/setup_host/working_folder.h"
#include "testing/support/temp_folder.h"

#include "platform/ui/grab.h"
#include "platform/ui/gui_thread.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

using setup_host::CSetupNotifyWindow;
using setup_host::CSetupSession;
using setup_host::ScriptedPicture;
using setup_host::SetupDesign;
using Message = testutil::RecordingTarget::Message;

// The probe's preview area inside its frame.
constexpr int kPreviewLeft = 16, kPreviewTop = 40, kPreviewWidth = 352, kPreviewHeight = 288;

QImage PreviewPixels(win::HWND frame) {
    return ui::GrabImage(frame)
        .copy(kPreviewLeft, kPreviewTop, kPreviewWidth, kPreviewHeight)
        .convertToFormat(QImage::Format_RGB32);
}

bool ShowsBars(const QImage& p) {
    for (int i = 0; i < 8; ++i) {
        const int x = (2 * i + 1) * p.width() / 16;
        if ((p.pixel(x, 20) & 0xFFFFFF) != setup_host::kBarColours[i]) return false;
        if ((p.pixel(x, p.height() - 10) & 0xFFFFFF) != setup_host::kStripColour) return false;
    }
    return true;
}

// The fallback picture stretched from 320 x 240 as the preview draws it,
// compared at a few points of its flat parts.
bool ShowsPicture(const QImage& p, const char* file) {
    const QImage art = QImage(file).convertToFormat(QImage::Format_RGB32).scaled(kPreviewWidth, kPreviewHeight);
    for (QPoint at : {QPoint(6, 6), QPoint(340, 8), QPoint(8, 280)}) {
        const QColor a = p.pixelColor(at), b = art.pixelColor(at);
        if (std::abs(a.red() - b.red()) > 4 || std::abs(a.green() - b.green()) > 4 || std::abs(a.blue() - b.blue()) > 4)
            return false;
    }
    return true;
}

bool WaitUntil(const std::function<bool()>& done) { return ui::GuiWaitFor(done, 5000) != 0; }

class ProbeSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(setup_host::PrepareWorkingFolder(work_.path()));
        ASSERT_TRUE(session_.Open("Probe.dll")) << session_.Error();
        ASSERT_EQ(session_.Plugin().Design(), SetupDesign::Ex2555);
        std::string error;
        ASSERT_TRUE(setup_host::BuildDeviceRecord("channels=4,model=5,firmware=3605", &session_.device, &error))
            << error;
    }
    // Create and show; the frame announced itself.
    win::HWND Start() {
        EXPECT_EQ(session_.Create(), 1);
        EXPECT_TRUE(notify().WaitFor(WM_SETUP_PAGE_CREATED));
        EXPECT_EQ(session_.Show(), 1);
        return notify().Frame();
    }
    CSetupNotifyWindow& notify() { return session_.Notify(); }
    // Messages posted to the frame before now have been handled: they come
    // off the GUI thread's one queue in posting order, before this marker.
    void DeliverPosted() {
        win::PostMessage(notify().GetSafeHwnd(), win::WM_APP + 1, 0, 0);
        ASSERT_TRUE(notify().WaitFor(win::WM_APP + 1, ++markers_));
    }

    testutil::WorkingFolder work_;
    CSetupSession session_;
    size_t markers_ = 0;
};

TEST_F(ProbeSession, IsBoundByNameAndCreatedInTheHostsArea) {
    const win::HWND frame = Start();
    ui::CWnd* frameWnd = ui::CWnd::FromHandle(frame);
    ASSERT_NE(frameWnd, nullptr);
    EXPECT_EQ(frameWnd->GetParent(), &session_.Host().Area());
    win::RECT rc;
    frameWnd->GetClientRect(&rc);
    EXPECT_EQ(rc.right, 760);
    EXPECT_EQ(rc.bottom, 700);
    EXPECT_TRUE(frameWnd->IsWindowVisible());
    EXPECT_EQ(session_.Delete(true), SETUP_DELETE_NOTHING);
    EXPECT_TRUE(session_.ChangedFiles().empty());
}

TEST_F(ProbeSession, MessagesArriveInOrderWithTheirParametersAndTheCameraRuleHolds) {
    notify().noVideoMask = 1u << 1;
    const win::HWND frame = Start();
    session_.Switch(2);
    session_.Switch(1);  // a camera without video: answered at once with state 1
    session_.Switch(5);  // no such camera among 4: the host previews camera 0
    ASSERT_TRUE(notify().WaitFor(WM_SETUP_PREVIEW_CHANNEL, 4));
    EXPECT_EQ(notify().PreviewCamera(), 0);
    session_.Delete(false);
    ASSERT_TRUE(notify().WaitFor(WM_SETUP_PREVIEW_CHANNEL, 5));
    EXPECT_FALSE(notify().PreviewRunning());
    const std::vector<Message> expected = {
        {WM_SETUP_PAGE_CREATED, frame, 0}, {WM_SETUP_PREVIEW_CHANNEL, 1, 0},  {WM_SETUP_PREVIEW_CHANNEL, 4, 0},
        {WM_SETUP_PREVIEW_CHANNEL, 2, 0},  {WM_SETUP_PREVIEW_CHANNEL, 32, 0}, {WM_SETUP_PREVIEW_CHANNEL, 0, 0},
    };
    EXPECT_EQ(notify().messages, expected);
}

TEST_F(ProbeSession, PreviewPixelsFollowTheStateAndRowOrder) {
    const win::HWND frame = Start();
    // Camera 0 with video: the host's worker writes bars top-down and reports state 2.
    EXPECT_TRUE(WaitUntil([&] { return ShowsBars(PreviewPixels(frame)); })) << "top-down";

    notify().picture = ScriptedPicture::BarsBottomUp;
    notify().pictureWidth = 320;
    notify().pictureHeight = 240;
    session_.Switch(3);
    EXPECT_TRUE(WaitUntil([&] { return ShowsBars(PreviewPixels(frame)); })) << "bottom-up";

    notify().noVideoMask = 1u << 1;
    session_.Switch(1);
    EXPECT_TRUE(WaitUntil([&] { return ShowsPicture(PreviewPixels(frame), "Image/Loss.bmp"); })) << "no video";

    notify().picture = ScriptedPicture::None;  // video present, no picture written yet
    session_.Switch(2);
    EXPECT_TRUE(WaitUntil([&] { return ShowsPicture(PreviewPixels(frame), "Image/displayback.bmp"); })) << "count 0";

    // State 0 from the host: the no-picture logo.
    win::PostMessage(frame, WM_SETUP_PREVIEW_READY, 2, SETUP_PREVIEW_NONE);
    EXPECT_TRUE(WaitUntil([&] { return ShowsPicture(PreviewPixels(frame), "Image/logo.bmp"); })) << "state 0";
    // A report about another camera changes nothing.
    win::PostMessage(frame, WM_SETUP_PREVIEW_READY, 3, SETUP_PREVIEW_NO_VIDEO);
    DeliverPosted();
    EXPECT_TRUE(ShowsPicture(PreviewPixels(frame), "Image/logo.bmp"));
}

TEST_F(ProbeSession, HostileHeadsDrawNothing) {
    notify().picture = ScriptedPicture::Hostile;
    const win::HWND frame = Start();
    ASSERT_TRUE(WaitUntil([&] { return session_.Memory().Head().nWidth == 100000; }));
    notify().JoinWorker();
    // The probe has taken the state report; the area stays black.
    DeliverPosted();
    const QImage p = PreviewPixels(frame);
    for (QPoint at : {QPoint(0, 0), QPoint(176, 144), QPoint(351, 287)}) EXPECT_EQ(p.pixel(at) & 0xFFFFFF, 0u);
}

TEST_F(ProbeSession, VerificationRepliesArriveFromTheHostsWorkerAndBadOnesAreIgnored) {
    const win::HWND frame = Start();
    const std::string reply = "result:1\r\nmodel:C-100\r\n";
    notify().SetVerifyReply(CSetupNotifyWindow::MakeVerifyReply(reply));
    ui::CWnd* frameWnd = ui::CWnd::FromHandle(frame);
    frameWnd->SendMessage(win::WM_COMMAND, setup_probe::IDC_PROBE_VERIFY, 0);
    ASSERT_TRUE(notify().WaitFor(WM_SETUP_IPCAM_VERIFY));
    ASSERT_EQ(notify().VerifyTexts().size(), 1u);
    EXPECT_EQ(notify().VerifyTexts()[0], "driver:1\r\nip:192.168.0.64\r\nport:80\r\nid:admin\r\npassword:probe\r\n");
    EXPECT_EQ(notify().Of(WM_SETUP_IPCAM_VERIFY)[0].lParam, 780);
    EXPECT_TRUE(
        WaitUntil([&] { return frameWnd->GetDlgItemText(setup_probe::IDC_PROBE_REPLY) == "result:1\r\nmodel:C-100"; }));

    // A reply whose records reach past 768 bytes is ignored: the last text stays.
    std::vector<uint8_t> bad = CSetupNotifyWindow::MakeVerifyReply("result:0\r\n");
    const uint32_t head[3] = {1, 2, 700};
    std::memcpy(bad.data(), head, sizeof head);
    notify().SetVerifyReply(bad);
    frameWnd->SendMessage(win::WM_COMMAND, setup_probe::IDC_PROBE_VERIFY, 0);
    ASSERT_TRUE(notify().WaitFor(WM_SETUP_IPCAM_VERIFY, 2));
    notify().JoinWorker();
    DeliverPosted();
    EXPECT_EQ(frameWnd->GetDlgItemText(setup_probe::IDC_PROBE_REPLY), "result:1\r\nmodel:C-100");

    frameWnd->SendMessage(win::WM_COMMAND, setup_probe::IDC_PROBE_REBOOT, 0);
    ASSERT_TRUE(notify().WaitFor(WM_SETUP_REBOOT_RECORDER));
    EXPECT_EQ(notify().Reboots(), 1);
}

TEST(SetupPlugin, BindsEachDesignPerHandleAndRefusesTheRest) {
    setup_host::CSetupPlugin probe, tindra, none, missing;
    ASSERT_TRUE(probe.Load("Probe.dll")) << probe.Error();
    EXPECT_EQ(probe.Design(), SetupDesign::Ex2555);
    ASSERT_TRUE(tindra.Load("Tindra.dll")) << tindra.Error();
    EXPECT_EQ(tindra.Design(), SetupDesign::FirstDesign);
    EXPECT_NE(reinterpret_cast<void*>(tindra.quorraSwitch), nullptr);
    // The probe's own entry, not the one of the library loaded after it.
    EXPECT_NE(reinterpret_cast<void*>(probe.quorraSwitch), nullptr);
    EXPECT_NE(reinterpret_cast<void*>(probe.quorraSwitch), reinterpret_cast<void*>(tindra.quorraSwitch));
    EXPECT_FALSE(none.Load("zr_test_plugin.dll"));
    EXPECT_NE(none.Error().find("no complete set"), std::string::npos);
    EXPECT_FALSE(missing.Load("NoSuchSetup.dll"));
    EXPECT_FALSE(missing.Error().empty());
}

}  // namespace
