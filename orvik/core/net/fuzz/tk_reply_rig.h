#pragma once
// The TK reply fuzz program's rig: reply bodies from the network through
// the handlers of their codes. The first two bytes of an input pick the
// code (a value mod 1000), the third the site's byte order, model and the
// screen mode; the rest is the body, copied to an exact-size block so that
// any read past it shows.
//
// The site store lives as long as the rig (making one costs more than most
// replies) and is put back after every input into the state a new store
// with the one site is in; the TK client, the hosts and the handler table
// are made anew for every input. What an input did can be told as text, so
// that a test can show that no input depends on the ones before it.
// Setup files land in the working folder.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/net/tk_reply_handlers.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "platform/win/text_codec.h"
#include "testing/client_host/reply_hosts.h"

namespace tkfuzz {

class TkReplyRig {
public:
    TkReplyRig() { ResetStore(); }
    TkReplyRig(const TkReplyRig&) = delete;
    TkReplyRig& operator=(const TkReplyRig&) = delete;

    // One input; with `outcome`, what it did is written there.
    void Run(const uint8_t* data, size_t size, std::string* outcome = nullptr) {
        if (size < 3 || size > 0x100000) return;
        const int code = (data[0] | data[1] << 8) % 1000;
        if (code == orvik::TK_SMART_PICTURE) return;  // the picture decoder has its own fuzz program
        Hosts hosts(m_store);
        orvik::SITE_INFO* site = m_store.GetSiteInfo(0);
        site->byStatus[0] = data[2] & 1;
        site->Device.dwModelIndex = (data[2] >> 1) & 15;
        site->Device.wChannelCount = 16;
        site->Device.byInputCount = 16;
        site->Device.byOutputCount = 4;
        hosts.frame.m_nScreenMode.store((data[2] >> 5) & 3);
        m_store.SetReadyFlag(0, 1);  // the chain's requests have no connection to go to
        const size_t length = size - 3;
        std::unique_ptr<uint8_t[]> exact(new uint8_t[length ? length : 1]);
        if (length) std::memcpy(exact.get(), data + 3, length);
        const orvik::TK_REPLY reply{&hosts.tk, 0, 0, code, exact.get(), static_cast<int>(length), 0};
        hosts.table.Dispatch(reply);
        if (outcome) *outcome = Describe(hosts);
        // Day tables posted to the view belong to it: freed here.
        for (const clienthost::RecordedPost& p : hosts.facade.PostsOf(orvik::WM_TIME_SEARCH_REPLY))
            delete reinterpret_cast<orvik::tagTimeTable*>(p.wParam);
        // Put back at once: what the input made (the site's text lines) is
        // freed within the input, as the leak check wants it.
        ResetStore();
    }

private:
    struct Hosts : clienthost::ReplyHosts {
        explicit Hosts(orvik::CSiteInfo& store) : tk(store), context(Context(store, tk)) {
            orvik::RegisterTkReplyHandlers(table, context);
        }
        orvik::CServerControlTK tk;
        orvik::TkReplyContext context;
        orvik::CTkReplyTable table;
    };

    // What a new store holds once the site is added: the records of an
    // empty list merged away first (every record, status block and string
    // table goes), the tile map and the layouts as new.
    void ResetStore() {
        m_store.FreeLists();
        m_store.MergeSiteList();
        m_store.GetTileMap().Reset();
        orvik::CONNECT_ENTRY e{};
        std::memcpy(e.szName, u"Fuzz", 8);
        std::strcpy(e.szAddress, "127.0.0.1");
        m_store.GetConnectList().push_back(e);
        m_store.MergeSiteList();
        m_store.SetCurrentSite(0);
        // Cameras 0-3 on tiles 0-3, placed by one call: each placing stores the site list.
        m_store.GetSiteInfo(0)->Device.wChannelCount = 4;
        m_store.GetTileMap().AssignCameraToTile(0, -1, 0);
    }

    template <class T>
    static void AppendBytes(std::string& out, const T& value) {
        out.append(reinterpret_cast<const char*>(&value), sizeof value);
    }

    // The hosts' calls and posts, the site's record (its pointers only as
    // set or not), status block and text lines, and the tiles.
    std::string Describe(Hosts& hosts) {
        std::string out;
        auto calls = [&](const char* who, clienthost::CCallRecorder& recorder) {
            out += who;
            for (const std::string& call : recorder.Calls()) out += "|" + call;
            out += "\n";
        };
        calls("facade", hosts.facade);
        calls("view", hosts.view);
        calls("windows", hosts.windows);
        calls("tabs", hosts.tabs);
        calls("playback", hosts.playback);
        out += "posts";
        for (const clienthost::RecordedPost& p : hosts.facade.Posts()) {
            out += "|" + std::to_string(p.message);
            if (p.message != orvik::WM_TIME_SEARCH_REPLY)
                out += " " + std::to_string(p.wParam) + " " + std::to_string(p.lParam);
        }
        out += "\nupdate " + std::to_string(hosts.tk.GetUpdateReplyStatus()) + "\n";
        std::lock_guard<std::recursive_mutex> g(m_store.GetTableLock());
        out += "sites " + std::to_string(m_store.GetSiteCount()) + " current " +
               std::to_string(m_store.GetCurrentSite()) + "\n";
        orvik::SITE_INFO site = *m_store.GetSiteInfo(0);
        const bool hasTable = site.pStringTable != nullptr;
        site.pStringTable = nullptr;
        site.hConnect = site.hConnect ? 1 : 0;
        AppendBytes(out, site);
        AppendBytes(out, *m_store.GetStatusBlock(0));
        out += hasTable ? "\ntexts" : "\nno texts";
        for (int camera = 0; camera < orvik::MAX_CAMERAS; ++camera)
            for (const std::u16string& line : m_store.GetLiveTextLines(0, camera, 1000))
                out += "|" + std::to_string(camera) + " " + win::Utf16ToUtf8(line);
        out += "\ntiles";
        orvik::CTileMap& tiles = m_store.GetTileMap();
        for (int tile = 0; tile < TILE_COUNT; ++tile) {
            TILE_MAP_ENTRY entry{};
            tiles.GetTileEntry(tile, &entry);
            AppendBytes(out, entry);
            AppendBytes(out, tiles.GetKeyFrameSeen(tile));
        }
        out += " selected " + std::to_string(tiles.GetSelectedSite()) + " " + std::to_string(tiles.GetSelectedTile()) +
               " split " + std::to_string(tiles.GetSplitCount()) + " mode " + std::to_string(tiles.GetViewMode());
        return out;
    }

    orvik::CSiteInfo m_store;
};

}  // namespace tkfuzz
