/*
 * Plays the receive thread for a TK client by running the loopback receive loop on the client's
 * connections. Each whole message is decrypted if flagged, applied to the site store or the
 * playback wait, and then noted by its code. Codes may be read from another thread, so m_mutex
 * guards the list.
 */
#include "testing/client_host/receive_double.h"

#include <vector>

#include "libs/tamsin/tests/receive_loop.h"
#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/site_info.h"

namespace clienthost {

int CReceiveDouble::Run() {
    CTamsin& tamsin = m_owner.GetTamsin();
    loopback::RunReceiveLoop(
        tamsin, [this](win::UINT id, const char* data, uint32_t length) { OnMessage(id, data, length); },
        [&tamsin](win::UINT id) {
            // Id 0 names no connection to close.
            if (id) tamsin.CloseConnection(id);
        },
        [] {});
    return 0;
}

std::vector<std::string> CReceiveDouble::Codes() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_codes;
}

void CReceiveDouble::OnMessage(win::UINT connection, const char* data, uint32_t length) {
    // Three code characters and a flag byte come first; anything shorter is dropped unrecorded.
    if (length < 4) return;
    const int code = orvik::ReadCommandCode(data);
    std::vector<uint8_t> body(data + 4, data + length);
    // Flag 1 marks an encrypted body. The four leading bytes are read as they are, and the body
    // shrinks or grows to the length Decrypt returns.
    if (data[3] == 1 && !body.empty()) {
        const int n = m_owner.GetCipher().Decrypt(body.data(), static_cast<int>(body.size()));
        body.resize(static_cast<size_t>(n));
    }
    orvik::CSiteInfo& store = m_owner.GetSiteStore();
    const int site = store.FindSiteByHandle(connection);
    switch (code) {
    case orvik::TK_LOGIN_ACCEPTED:
    case orvik::TK_LOGIN_LIMITED: store.SetLoginStage(site, orvik::LOGIN_DONE); break;
    case orvik::TK_LOGIN_REFUSED: store.SetLoginStage(site, orvik::LOGIN_FAILED); break;
    case orvik::TK_PLAY_FIRST_FRAME:
    case orvik::TK_PLAY_NO_DATA: m_owner.ClearPlaybackWait(); break;
    case orvik::TK_PLAY_EXTEND: m_owner.ExtendPlaybackWait(); break;
    case orvik::TK_VIDEO_FRAME:
        // body[7] is byte 11 of the message. The size test keeps a short frame from being read
        // past its end.
        if (body.size() > 7 && body[7] != 0) m_owner.ClearPlaybackWait();
        break;
    default: break;
    }
    std::lock_guard<std::mutex> g(m_mutex);  // recorded once handled
    // Codes without a case above are recorded too.
    m_codes.emplace_back(data, 3);
}

}  // namespace clienthost
