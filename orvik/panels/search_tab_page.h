#pragma once
// CSearchTabPage: what the event, bookmark and ATM/POS pages (and the search
// pages that follow them) share: the host, the language texts, work handed
// from the receive threads to the GUI thread, the one pumping wait for a
// reply (search_wait.h) with the page holding the mouse capture, and the
// result list with its page step controls and the buttons drawn from the
// strips of Image\.
//
// While the page holds the capture for a wait, the mouse goes to the page
// rather than to its buttons; a press on the page's cancel button is turned
// into that button's click, so that Cancel keeps working during the wait.
#include <atomic>
#include <functional>
#include <memory>

#include <QString>

#include "common/controls/dib_image.h"
#include "orvik/panels/search_wait.h"
#include "orvik/panels/tab_pages.h"

class CExtFComboBox;
class CExtFlatEdit;
class CExtGridList;
class CSkinButton;

namespace orvik {

class IPanelHost;

class CSearchTabPage : public CTabPage {
public:
    CSearchTabPage(ui::UINT idTemplate, IPanelHost& host);
    ~CSearchTabPage() override;

    IPanelHost& GetHost() { return m_host; }
    int GetPageNumber() const { return m_nPage; }
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

    // The one wait of the page (search_wait.h); the rules' capture, when
    // set, is normally the page itself.
    SearchWaitEnd WaitForReply(SearchWaitRules rules, const std::function<bool()>& replied,
                               const std::atomic<win::DWORD>& timeoutMs);
    // Loads a strip of Image\ once; the buttons cut their cells from it.
    static void LoadStrip(CDibImage& strip, const char* path);

protected:
    // The text of a key of the frame's language file.
    QString Text(const char16_t* section, const char16_t* key, const char16_t* defaultText = u"") const;
    // Runs `fn` on the GUI thread: at once there, else queued; skipped when
    // the page is gone by the time it would run.
    void OnGui(std::function<void()> fn);
    // The site store's current site (-1 none).
    int CurrentSite() const;
    bool InBackupPlayback() const;
    void StopPlaybackIfRunning();
    void PostToView(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
    // WM_SHOW_RESULT (6, 1): the view's "no data" text.
    void ShowNoData();
    // True when the search start is earlier than its end (to the second);
    // else the invalid-range message (MESSAGE ID_MSG_INVALID_TIME_RANGE)
    // is shown.
    bool IsSearchRangeValid(const win::SYSTEMTIME& start, const win::SYSTEMTIME& end) const;

    // The channel lists of the event and ATM/POS pages: "all channels"
    // (EVENT_SEARCH ID_EVENT_CHANNEL_ALL), then "<ID_EVENT_CHANNEL> NN" for
    // 1..count; the first entry chosen.
    void FillChannelChoices(CExtFComboBox& list, int count) const;

    // The button whose click a captured press on it stands for.
    void SetCancelButton(ui::CWnd* button) { m_pCancelButton = button; }
    bool IsWaiting() const { return m_nWaits > 0; }

    // The Search or Cancel button, cut from Image\Search_cancel.bmp (a
    // plain button when the strip is missing).
    enum class SearchButtonArt { Search = 0, Cancel = 1 };
    void CreateSearchButton(CSkinButton& button, SearchButtonArt art, const ui::RECT& rect, ui::UINT id);

    // The group box that fills the page, and the result list with the page
    // step buttons (Image\prenext.bmp) and number field under it. The list
    // runs from the top of `listRect` to 41 pixels above the group's client
    // bottom; the buttons and field stand 37 pixels above it (150, 176 and
    // 231 across). CreateResultControls makes the list (the page told of its
    // clicks, rows of 16 pixels; the columns are the page's) and the step
    // controls, and shows page 1.
    struct ResultControlIds {
        ui::UINT list, prev, number, next;
    };
    void CreateResultControls(ui::CWnd& group, CExtGridList& list, const ui::RECT& listRect, CSkinButton& prev,
                              CExtFlatEdit& number, CSkinButton& next, const ResultControlIds& ids);
    // The result list alone, without page step controls: it runs to 18
    // pixels above the group's client bottom.
    void CreateResultList(ui::CWnd& group, CExtGridList& list, const ui::RECT& listRect, ui::UINT id);
    // Alt+F4 on the page closes the main window; every other Alt key is
    // swallowed. TRUE when the message was such a key.
    ui::BOOL TakeSystemKey(const ui::MSG* msg);
    // Removes every row of the result list and paints it.
    void EmptyResultList();
    // The row a click on the result list chose, with playback stopped for
    // it; -1 when none is selected or it is the row chosen last (clicking
    // it again does nothing until ForgetClickedRow).
    int TakeClickedRow();
    void ForgetClickedRow() { m_nLastClickedRow = -1; }
    // The group fills the page; the list and step controls follow the
    // group's client height, which is returned (0 before the group exists).
    void PlaceMainControl(int width, int height) override;
    void LayoutControls(int height) override;
    int LayoutResultControls();
    // The page number in the number field of the result controls.
    void ShowPageNumber();
    // Empties the result list and stops playback, then writes `rows` rows
    // through `fillRow` (row index) with the list's painting off, and paints
    // it once.
    void RefillResultList(int rows, const std::function<void(int row)>& fillRow);

    IPanelHost& m_host;
    int m_nPage = 1;

private:
    std::shared_ptr<std::atomic<bool>> m_alive;
    struct ResultControls {
        ui::CWnd* group;
        CExtGridList* list;
        int listLeft, listTop, listWidth;
        ui::CWnd *prev, *number, *next;
        int listBottomGap;
    };

    ui::CWnd* m_pCancelButton = nullptr;
    ResultControls m_result{};
    CDibImage m_searchStrip, m_pageStrip;
    int m_nLastClickedRow = -1;
    int m_nWaits = 0;
};

// Shows a channel's tile for searching (-1 all channels): stops playback,
// gives the playback pane the search kind, moves the tile table to the
// channel, sends the camera to the pane, posts the tile state, resets the
// tiles and repaints the display.
void ShowSearchChannel(IPanelHost& host, int channel);

// The last steps of playing a result row: the play position at the row's
// time (seconds and shown fields), the channel to play, and play
// (command 7 with `playValue`).
void PlayResult(IPanelHost& host, uint32_t time, const win::SYSTEMTIME& shown, int channel, int playValue = 0);

// Playing a result row on its channel's tile: `shown` gets the time's
// shown fields, the tile table moves to the channel, the split layout and
// the tile are chosen, the pane's time indicator gets `shown` (its address
// is posted: it must outlive the message), the camera goes to the pane for
// `paneSite`, then PlayResult. False, and nothing is done, for a channel
// past the 24th or a time that does not convert.
bool PlayResultOnTile(IPanelHost& host, int paneSite, uint32_t channel, uint32_t time, win::SYSTEMTIME& shown,
                      int playValue = 0);

// A record time in the shown calendar fields (CCommonAPI::
// ConvertTimetToSystemtime): "2024-03-31 01:30:00" (Dashes) or
// "2024.03.31  01:30:00" (Dots, two blanks); empty when it does not convert.
enum class TimeStyle { Dashes, Dots };
QString FormatRecordTime(uint32_t time, TimeStyle style = TimeStyle::Dashes);

// The shown calendar fields of a record time; FALSE when it does not convert.
bool RecordTimeToSystemTime(uint32_t time, win::SYSTEMTIME* out);

}  // namespace orvik
