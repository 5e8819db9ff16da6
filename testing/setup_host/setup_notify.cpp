/*
 * Answers a setup page's messages with what a test has scripted. A request enters through the
 * onMessage hook, its handler updates the state, and a picture report or reply block is then
 * posted to the frame from a worker thread. Preview and verification share one thread object, so
 * each joins the previous worker before starting its own. Answers go to the frame kept from
 * WM_SETUP_PAGE_CREATED, so that message has to come first.
 */
#include "testing/setup_host/setup_notify.h"

#include <algorithm>
#include <cstring>

namespace setup_host {

CSetupNotifyWindow::CSetupNotifyWindow(CPreviewMemory* memory) : m_memory(memory) {
    onMessage = [this](const Message& m) { return OnHostMessage(m); };
}

// The worker uses this object and the memory, and destroying a std::thread that is still joinable
// ends the program.
CSetupNotifyWindow::~CSetupNotifyWindow() { JoinWorker(); }

void CSetupNotifyWindow::JoinWorker() {
    if (m_worker.joinable()) m_worker.join();
}

std::vector<uint8_t> CSetupNotifyWindow::MakeVerifyReply(const std::string& text) {
    const size_t n = std::min(text.size(), kIpCamVerifyTextSize);
    std::vector<uint8_t> block(sizeof(IPCAM_VERIFY_REPLY_HEAD) + n);
    const IPCAM_VERIFY_REPLY_HEAD head{kIpCamVerifyFormat, 1, static_cast<uint32_t>(n)};
    std::memcpy(block.data(), &head, sizeof head);
    std::memcpy(block.data() + sizeof head, text.data(), n);
    return block;
}

// The cut keeps the later copy within m_replyBlock. The head is not checked, so a test can script
// a malformed reply; an empty block means no reply is posted.
void CSetupNotifyWindow::SetVerifyReply(std::vector<uint8_t> block) {
    block.resize(std::min(block.size(), kIpCamVerifyReplyMax));
    m_nextReply = std::move(block);
}

win::LRESULT CSetupNotifyWindow::OnHostMessage(const Message& m) {
    switch (m.msg) {
    case WM_SETUP_PAGE_CREATED: m_frame = static_cast<win::HWND>(m.wParam); break;
    case WM_SETUP_PREVIEW_CHANNEL: OnPreviewChannel(m.wParam); break;
    case WM_SETUP_IPCAM_VERIFY: OnVerify(m.wParam, m.lParam); break;
    case WM_SETUP_REBOOT_RECORDER: ++m_reboots; break;
    default: break;
    }
    return 0;
}

void CSetupNotifyWindow::OnPreviewChannel(win::WPARAM mask) {
    // Joined even for mask 0, so no earlier picture is written after the preview stops or after
    // ClearPicture below.
    JoinWorker();
    if (mask == 0) {
        m_previewCamera = -1;
        return;
    }
    int camera = 0;
    // With 4 channels, mask 4 gives camera 2, while mask 32 (bit 5) and mask 3 (two bits) match
    // nothing and leave camera 0.
    for (int c = 0; c < channelCount && c < 32; ++c)
        if (mask == (win::WPARAM{1} << c)) camera = c;
    if (m_memory) m_memory->ClearPicture();
    m_previewCamera = camera;
    const win::HWND frame = m_frame;
    if (noVideoMask & (1u << camera)) {
        win::PostMessage(frame, WM_SETUP_PREVIEW_READY, static_cast<win::WPARAM>(camera), SETUP_PREVIEW_NO_VIDEO);
        return;
    }
    if (picture == ScriptedPicture::None) return;
    // The recorder's pictures arrive on the host's receive thread.
    m_worker = std::thread([this, frame, camera, kind = picture, w = pictureWidth, h = pictureHeight] {
        // The picture kind and size are copies taken at the request, so a test may change the
        // public fields meanwhile.
        if (m_memory) {
            if (kind == ScriptedPicture::Hostile) m_memory->WriteHostile(HostileHead::WidthTooLarge);
            else m_memory->WriteBars(w, h, kind == ScriptedPicture::BarsTopDown);
        }
        win::PostMessage(frame, WM_SETUP_PREVIEW_READY, static_cast<win::WPARAM>(camera), SETUP_PREVIEW_VIDEO);
    });
}

void CSetupNotifyWindow::OnVerify(win::WPARAM blockAddress, win::LPARAM size) {
    const auto* block = reinterpret_cast<const IPCAM_VERIFY_REQUEST*>(blockAddress);
    // The null and size tests come first because the head may be read only once the block is known
    // to be whole.
    if (!block || size != static_cast<win::LPARAM>(sizeof(IPCAM_VERIFY_REQUEST)) ||
        block->dwFormat != kIpCamVerifyFormat || block->dwRecordCount != 1 ||
        block->dwRecordSize != kIpCamVerifyTextSize) {
        ++m_refusedVerifies;
        return;
    }
    // Read while the message is handled; the library keeps the block until its next request.
    const void* nul = std::memchr(block->szText, '\0', sizeof block->szText);
    // A text that fills the array without a NUL is taken at full length.
    const size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - block->szText) : sizeof block->szText;
    m_verifyTexts.emplace_back(block->szText, n);
    JoinWorker();
    if (m_nextReply.empty() || !m_frame) return;
    const win::HWND frame = m_frame;
    m_worker = std::thread([this, frame] {
        // Clears what a longer earlier reply would leave behind a shorter one.
        std::fill(m_replyBlock.begin(), m_replyBlock.end(), uint8_t{0});
        std::copy(m_nextReply.begin(), m_nextReply.end(), m_replyBlock.begin());
        // Only the address travels in the message, so the bytes must sit in a member that outlives
        // this thread.
        win::PostMessage(frame, WM_SETUP_IPCAM_VERIFY_REPLY, reinterpret_cast<win::WPARAM>(m_replyBlock.data()),
                         static_cast<win::LPARAM>(m_nextReply.size()));
    });
}

}  // namespace setup_host
