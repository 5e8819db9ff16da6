#pragma once
// The host's notify window for a setup-page plug-in: records every message
// it gets and answers the four library-to-host messages as the host does.
//
// WM_SETUP_PAGE_CREATED: keeps wParam as the frame window.
// WM_SETUP_PREVIEW_CHANNEL: mask 0 stops the preview; any other mask picks
//   camera c below the channel count with mask == 1 << c (camera 0 when none
//   matches), sets the memory's pixel byte count to 0, remembers c, posts
//   WM_SETUP_PREVIEW_READY (c, 1) at once for a camera without video, and
//   otherwise has a worker thread write the scripted picture and post
//   (c, 2) to the frame.
// WM_SETUP_IPCAM_VERIFY: checks the block's head and size, records its text
//   and has a worker thread post the scripted reply block (kept until the
//   next reply) to the frame with WM_SETUP_IPCAM_VERIFY_REPLY.
// WM_SETUP_REBOOT_RECORDER: counted.
#include "testing/setup_host/preview_memory.h"
#include "testing/support/recording_target.h"

#include <array>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace setup_host {

// What the host writes into the memory when a camera with video is asked for.
enum class ScriptedPicture {
    None,  // nothing: the page keeps waiting for the first picture
    BarsTopDown,
    BarsBottomUp,
    Hostile,  // a head with width 100000
};

class CSetupNotifyWindow : public testutil::RecordingTarget {
public:
    explicit CSetupNotifyWindow(CPreviewMemory* memory);
    ~CSetupNotifyWindow() override;

    // Recorder state the camera rule reads.
    int channelCount = 16;
    uint32_t noVideoMask = 0;  // bit c: camera c has no video
    ScriptedPicture picture = ScriptedPicture::BarsTopDown;
    int pictureWidth = 704;
    int pictureHeight = 480;

    // The answer to the next verifications: a whole reply block (head and
    // text) as the host copies it from the recorder's answer.
    void SetVerifyReply(std::vector<uint8_t> block);
    // The usual answer: {1, 1, text length} and the text.
    static std::vector<uint8_t> MakeVerifyReply(const std::string& text);

    win::HWND Frame() const { return m_frame; }
    int PreviewCamera() const { return m_previewCamera; }  // -1: stopped
    bool PreviewRunning() const { return m_previewCamera >= 0; }
    int Reboots() const { return m_reboots; }
    // The texts of the verification requests that passed the head check.
    const std::vector<std::string>& VerifyTexts() const { return m_verifyTexts; }
    int RefusedVerifies() const { return m_refusedVerifies; }

    // Joins the worker of the last preview or verification.
    void JoinWorker();

private:
    win::LRESULT OnHostMessage(const Message& m);
    void OnPreviewChannel(win::WPARAM mask);
    void OnVerify(win::WPARAM block, win::LPARAM size);

    CPreviewMemory* m_memory;
    win::HWND m_frame = 0;
    int m_previewCamera = -1;
    int m_reboots = 0;
    int m_refusedVerifies = 0;
    std::vector<std::string> m_verifyTexts;
    std::vector<uint8_t> m_nextReply;
    std::array<uint8_t, kIpCamVerifyReplyMax> m_replyBlock{};  // the host's; rewritten by the next reply
    std::thread m_worker;
};

}  // namespace setup_host
