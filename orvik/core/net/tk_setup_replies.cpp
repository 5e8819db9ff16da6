// Setup and software-update replies: the recorder's setup files ("412"),
// the IP-camera verification ("873") and the update answers ("462", "946").
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "common/recorder_model/recorder_model.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/client_host.h"
#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/net/tk_reply_body.h"
#include "orvik/core/net/tk_reply_handlers.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "platform/win/log_category.h"
#include "platform/win/message_target.h"
#include "platform/win/user_file.h"

namespace orvik {

namespace {

constexpr int kFileNameSize = 32;
constexpr int kFileHeadSize = kFileNameSize + 4;
constexpr int kSeriesSetupKind = 3;
constexpr int kIpCamHeadSize = 12;
constexpr uint64_t kIpCamDataMax = 768;

// The exchange files of the setup libraries: the only names a recorder may
// write into the working folder. Compared without regard to case; written
// under the spelling here.
constexpr std::string_view kSetupFiles[] = {"setup.cfg", "ptz.protocol", "extsetupinfo.dat", "ipcamexsetup.dat"};

const std::string_view* FindSetupFile(const char* name, size_t length) {
    for (const std::string_view& known : kSetupFiles) {
        if (known.size() != length) continue;
        bool same = true;
        for (size_t i = 0; i < length && same; ++i)
            same = std::tolower(static_cast<unsigned char>(name[i])) == known[i];
        if (same) return &known;
    }
    return nullptr;
}

// Written whole beside the old file and renamed over it, so that a reader
// never sees half a file; false when it cannot be written.
bool WriteWholeFile(const std::string& name, const uint8_t* data, size_t size) {
    win::UserFileError error;
    if (win::WriteUserFile(name, std::string_view(reinterpret_cast<const char*>(data), size), &error)) return true;
    ZR_LOG(win::kLogFile, "not saved: %s", error.text.c_str());
    return false;
}

// The setup version word of "setup.cfg", when its content holds it.
bool ReadSetupVersion(int model, const CReplyBody& body, int contentAt, uint32_t size, uint32_t* out) {
    const zr_model::RecorderModel& m = zr_model::Traits(model);
    const int at = m.SetupVersionAt();
    if (size < static_cast<uint32_t>(at) + 4) return false;
    *out = m.bigEndianSetupVersion ? body.BigWord(contentAt + at) : body.Word(contentAt + at);
    return true;
}

void OnSetupFiles(TkReplyContext& c, const TK_REPLY& r) {
    const CReplyBody body(r.body, r.bodyLength);
    const uint32_t count = body.Word(0);
    const int model = c.store.GetModelIndex(r.site);
    int at = 4;
    for (uint32_t i = 0; i < count && body.Holds(at, kFileHeadSize); ++i) {
        const auto* name = reinterpret_cast<const char*>(body.Data() + at);
        const uint32_t size = body.Word(at + kFileNameSize);
        const int contentAt = at + kFileHeadSize;
        if (!body.Holds(contentAt, size)) break;  // the last file is not whole
        at = contentAt + static_cast<int>(size);
        const size_t nameLength = strnlen(name, kFileNameSize);
        const std::string_view* file = FindSetupFile(name, nameLength);
        if (!file) continue;  // any other name is not ours to write
        if (!WriteWholeFile(std::string(*file), body.Data() + contentAt, size)) continue;
        uint32_t version = 0;
        if (*file == kSetupFiles[0] && c.view && ReadSetupVersion(model, body, contentAt, size, &version))
            c.view->SetSetupVersion(version);
    }
    if (c.view) c.view->ClearSetupWaiting(c.facade.GetQuorraKind(r.site, 0) == kSeriesSetupKind ? 1 : 0);
}

// Used only in remote setup, for the current site, with status 1 and a
// data size that matches the body and fits the block.
void OnIpCamVerifyReply(TkReplyContext& c, const TK_REPLY& r) {
    const CReplyBody body(r.body, r.bodyLength);
    if (!c.view || c.frame.m_nScreenMode.load() != SCREEN_REMOTE_SETUP) return;
    if (c.store.GetCurrentSite() != r.site || body.Length() < kIpCamHeadSize || body.Word(0) != 1) return;
    const uint64_t rows = body.Word(4), rowSize = body.Word(8);
    const uint64_t data = rows * rowSize;
    if (data != static_cast<uint64_t>(body.Length() - kIpCamHeadSize) || data > kIpCamDataMax) return;
    const win::HWND frame = c.view->GetSetupFrameWindow();
    if (!frame) return;
    uint8_t* block = c.tk.NextIpCamReplyBlock();
    std::memset(block, 0, TK_IPCAM_REPLY_SIZE);
    win::StoreLE32(block, 1);
    win::StoreLE32(block + 4, static_cast<uint32_t>(rows));
    win::StoreLE32(block + 8, static_cast<uint32_t>(rowSize));
    std::memcpy(block + kIpCamHeadSize, body.Data() + kIpCamHeadSize, static_cast<size_t>(data));
    win::PostMessage(frame, WM_SETUP_IPCAM_VERIFY_REPLY, reinterpret_cast<win::WPARAM>(block), body.Length());
}

void OnUpdateAck(TkReplyContext& c, const TK_REPLY& r) {
    const uint32_t value = CReplyBody(r.body, r.bodyLength).Word(0);
    if (value == 1) {
        c.tk.SetUpdateReplyStatus(3);
    } else if (value & 0x10000u) {
        if ((value & 0xFFFFu) == 0) c.tk.SetUpdateReplyStatus(2);
    } else {
        c.tk.SetUpdateReplyStatus(1);
    }
}

void OnUpdateRefused(TkReplyContext& c, const TK_REPLY& r) {
    c.tk.SetUpdateReplyStatus(2);
    c.facade.PostViewMessage(WM_SW_UPDATE_FAILED, CReplyBody(r.body, r.bodyLength).Word(0), 2);
}

}  // namespace

void RegisterSetupReplies(CTkReplyTable& table, TkReplyContext& c) {
    table.Set(TK_SETUP_FILES, [&c](const TK_REPLY& r) { OnSetupFiles(c, r); });
    table.Set(TK_IPCAM_VERIFY_REPLY, [&c](const TK_REPLY& r) { OnIpCamVerifyReply(c, r); });
    table.Set(TK_UPDATE_ACK, [&c](const TK_REPLY& r) { OnUpdateAck(c, r); });
    table.Set(TK_UPDATE_REFUSED, [&c](const TK_REPLY& r) { OnUpdateRefused(c, r); });
}

}  // namespace orvik
