// Opening a JPEG still: the whole file is read, decoded, its trailer
// checked, the panel filled from its record when it verifies, and the
// picture drawn and kept for redrawing and printing.
#include <cstdio>
#include <cstring>

#include "common/jpeg_trailer/jpeg_trailer.h"
#include "tavelo/player/display_thread.h"

namespace tavelo {
namespace {

// Larger files are not taken for stills (a 2592 x 1952 picture is far
// smaller as a JPEG).
constexpr long kMaxStillFileBytes = 64L << 20;

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    bool ok = length > 0 && length <= kMaxStillFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        data.resize(size_t(length));
        ok = std::fread(data.data(), 1, data.size(), file) == data.size();
    }
    std::fclose(file);
    return ok;
}

// The decoded still as rows of width x 3 bytes, blue, green, red: the
// holder's rows are padded, and its 4-byte pixels carry alpha last.
void PackStill(const CStillImage& still, uint8_t* out) {
    const int channels = still.Channels();
    const size_t line = still.LineSize();
    for (int y = 0; y < still.Height(); ++y) {
        const uint8_t* in = still.Pixels() + size_t(y) * line;
        if (channels == 3) {
            std::memcpy(out, in, size_t(still.Width()) * 3);
            out += size_t(still.Width()) * 3;
            continue;
        }
        for (int x = 0; x < still.Width(); ++x, in += channels) {
            const bool colour = channels >= 3;
            *out++ = in[0];
            *out++ = colour ? in[1] : in[0];
            *out++ = colour ? in[2] : in[0];
        }
    }
}

}  // namespace

void CDisplayThread::OnOpenJpg() {
    if (!m_pOwner) return;
    // 1. - 3. Read, decode, check.
    bool decoded = false, verified = false;
    tagJpegInfo info{};
    {
        std::vector<uint8_t> file;
        if (ReadWholeFile(m_pOwner->GetFileName(), file)) {
            decoded = m_still.DecodeJpeg(file.data(), int(file.size())) != FALSE;
            verified = decoded && VerifyJpegTrailer(file.data(), file.size(), &info);
        }
    }
    if (!decoded) {
        m_pOwner->ForgetFile();
        m_pOwner->Shared().bFileOpen = false;
        m_pOwner->SetStillPrintable(false);
        Message("INVALIDE", VIEWER_ACTION_STOP);
        return;
    }

    // 4. - 5. The panel: the record's information, or none.
    m_pOwner->KillTimer();
    m_dwRecordIndex = 0;
    m_pOwner->SetPosition(0);
    m_pOwner->ClearInfoPanel();
    m_pOwner->ZeroShownRecord();
    if (verified) {
        m_pOwner->ShowStillInfo(info);
        m_pOwner->SetRecorderTimeBox(false, false);
    } else if (m_bChecksOn) {
        Message("WATERMARK", VIEWER_ACTION_STOP);
    }

    // 7. The picture, drawn and kept.
    m_pOwner->EnablePlayButtons(false);
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (m_picture.size() >= size_t(m_still.Width()) * size_t(m_still.Height()) * 3) {
            PackStill(m_still, m_picture.data());
            m_nShownWidth = m_still.Width();
            m_nShownHeight = m_still.Height();
            DrawPicture(m_still.Width(), m_still.Height(), true);
        }
    }
    m_pOwner->SetStillPrintable(verified);
}

}  // namespace tavelo
