#pragma once
// What the display thread needs of the viewer's main window. The worker and
// the timer thread call these directly; the window marshals widget work and
// modal prompts to its own thread and waits for them there.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/jpeg_trailer/jpeg_trailer.h"
#include "platform/win/win_types.h"
#include "tavelo/core/avi_sample.h"
#include "tavelo/core/exp_format.h"
#include "tavelo/core/viewer_owner.h"

namespace tavelo {

// What the window does after showing a message.
enum E_VIEWER_MESSAGE_ACTION : int {
    VIEWER_ACTION_NONE = 0,
    VIEWER_ACTION_PAUSE = 3,  // posts VCMD_PAUSE
    VIEWER_ACTION_STOP = 4,   // posts VCMD_STOP and resets its controls
};

// Fields the window keeps and the worker reads and writes from its threads.
struct CViewerSharedFields {
    std::atomic<int> nDirection{0};  // 0 forward, 1 reverse
    std::atomic<int> nSpeed{1};      // -8, -4, -2, 1, 2, 4 or 8
    std::atomic<bool> bWaitingForScan{false};
    std::atomic<bool> bTickBusy{false};
    std::atomic<bool> bFileOpen{false};
    std::atomic<uint32_t> dwRecordCount{0};
};

// What an AVI file tells of its pictures: from opening (the "EXT1" chunk,
// the first sample) and from the samples as they play.
struct AviFileFacts {
    uint32_t dwVersion = 0;  // 3 and up: the title is drawn on pictures
    char szTitle[41] = {};   // the one camera title, UTF-8
    int nIpChannelFlag = 0;
    int nIpNumber = 0;
    bool bHasZone = false;  // the recorder's zone
    tagTimeZoneWords zone{};
    bool bStandardHidden = false;
    bool operator==(const AviFileFacts& o) const {
        return dwVersion == o.dwVersion && std::memcmp(szTitle, o.szTitle, sizeof szTitle) == 0 &&
               nIpChannelFlag == o.nIpChannelFlag && nIpNumber == o.nIpNumber && bHasZone == o.bHasZone &&
               std::memcmp(&zone, &o.zone, sizeof zone) == 0 && bStandardHidden == o.bStandardHidden;
    }
};

class IViewerWindow : public CViewerOwner {
public:
    virtual CViewerSharedFields& Shared() = 0;
    bool IsTickBusy() const override { return const_cast<IViewerWindow*>(this)->Shared().bTickBusy.load(); }

    // The file named in the window's file-name text.
    virtual std::string GetFileName() = 0;
    // The text of the language file's section and key, then a message box;
    // the action follows (E_VIEWER_MESSAGE_ACTION).
    virtual void ShowMessage(const char* section, const char* key, int action) = 0;
    // The password prompt of protected files: true when the typed password's
    // digest equals `digest`.
    virtual bool AskPassword(const uint8_t digest[16]) = 0;

    virtual void EnableCheckBox(bool enabled) = 0;  // the watermark-check box
    virtual void SetRecorderTimeBox(bool enabled, bool checked) = 0;
    // Forgets the previous file's panel data, overlay texts and notes.
    virtual void ClearFileInfo() = 0;
    // The opened file's head: notes, titles, texts and time zone.
    virtual void SetFileInfo(const ExpFileInfo& info) = 0;
    // The information panel and shown-picture record of a frame's header.
    virtual void ShowExpInfo(const uint8_t* header) = 0;
    // The same for an AVI sample's frame record.
    virtual void ShowAviInfo(const AviPictureInfo& info) = 0;
    // The title, IP number, recorder zone (also the shown picture record's)
    // and hidden standard of an AVI file.
    virtual void SetAviFileInfo(const AviFileFacts& facts) = 0;
    // The file-name field and the rest of the panel emptied.
    virtual void ClearInfoPanel() = 0;
    // The shown picture record zeroed (a still's is not used).
    virtual void ZeroShownRecord() = 0;
    // The information panel and shown time of a verified still's record.
    virtual void ShowStillInfo(const tagJpegInfo& info) = 0;
    // Whether File > Print may print the still on the screen.
    virtual void SetStillPrintable(bool printable) = 0;
    // A file that did not open: no file name, an empty panel.
    virtual void ForgetFile() = 0;

    // Slider at index x 100 / record count; play buttons at the ends.
    virtual void SetPosition(uint32_t recordIndex) = 0;
    virtual void EnablePlayButtons(bool enabled) = 0;
    virtual void RepaintVideoSurface() = 0;
    // A 24-bit blue-green-red picture, top row first.
    virtual void DrawPicture(const uint8_t* bgr, int width, int height) = 0;
    // The searching window (and the mouse capture) of a seek.
    virtual void ShowSearching(bool shown) = 0;

    // The one-shot playback timer: start kills a pending one first.
    virtual void StartTimer(win::DWORD delayMs) = 0;
    virtual void KillTimer() = 0;
};

}  // namespace tavelo
