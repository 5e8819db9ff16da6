#pragma once
// The facade as the TK reply handlers see it, recording what they asked:
// requests as text ("Send 421 0", "RequestSiteInfo 0", ...) and posts to
// the view in order, with scripted kinds per site (smart search, log and
// setup library kinds, default 0).
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "orvik/core/net/tk_reply_context.h"
#include "testing/client_host/call_recorder.h"

namespace clienthost {

struct RecordedPost {
    win::UINT message;
    win::WPARAM wParam;
    win::LPARAM lParam;
    bool operator==(const RecordedPost&) const = default;
};

class CRecordingReplyFacade : public orvik::ITkReplyFacade, public CCallRecorder {
public:
    int SendSiteCommand(int site, int code) override;
    int RequestSiteInfo(int site) override;
    int RequestServerTime(int site) override;
    int RequestLiveVideo(int site) override;
    int GetSmartSearchKind(int site) const override { return Kind(m_smartKind, site); }
    int GetLogKind(int site) const override { return Kind(m_logKind, site); }
    int GetQuorraKind(int site, int) const override { return Kind(m_quorraKind, site); }
    void PostSiteEvent(int site, uint32_t code) override;
    win::BOOL PostViewMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

    void SetSmartSearchKind(int site, int kind);
    void SetLogKind(int site, int kind);
    void SetQuorraKind(int site, int kind);
    // Posts fail from now on (the view has no window).
    void FailPosts(bool fail);
    std::vector<RecordedPost> Posts();
    std::vector<RecordedPost> PostsOf(win::UINT message);
    // The codes sent to a site, in order.
    std::vector<int> SentTo(int site);

private:
    int Kind(const std::map<int, int>& kinds, int site) const;

    mutable std::mutex m_mutex;
    std::map<int, int> m_smartKind, m_logKind, m_quorraKind;
    std::vector<RecordedPost> m_posts;
    std::vector<std::pair<int, int>> m_sent;  // site, code
    bool m_failPosts = false;
};

}  // namespace clienthost
