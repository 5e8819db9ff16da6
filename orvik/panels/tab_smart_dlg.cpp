/*
 * Runs a motion search over recorded video, either in time steps that the recorder examines or
 * picture by picture with the motion detector held here. OnSearch fixes the settings of the run
 * and sends the first request. Answers arrive through TakeHits or OnSmartFrame, which store hits
 * and post WM_TAB_SEARCH_NEXT; OnSearchNext then lists the new hits and sends the next step or
 * ends the run. m_frameLock covers the detector and the picture state, m_hitLock the hits, and
 * m_bRunning decides whether a late answer still counts. OnInitDialog must come first, as it
 * creates the controls and the detector.
 */
#include "orvik/panels/tab_smart_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "imports/yarrik/common_api.h"
#include "libs/playback/playback.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/core/time_utils.h"
#include "orvik/core/view_messages.h"
#include "orvik/panels/dst_row_colour.h"
#include "orvik/panels/panel_host.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/modal_service.h"
#include "platform/win/message_queue.h"

namespace orvik {

namespace {

// Both tables are indexed by sensitivity minus 1, so they must keep ten entries in the same order.
// A higher sensitivity gives a lower threshold and a shorter pause after a hit: 1 gives 4096 and
// 10 seconds, 10 gives 64 and 1 second.
constexpr unsigned kThresholds[10] = {4096, 3072, 2560, 2048, 1536, 1024, 512, 256, 128, 64};
constexpr int kSkipSeconds[10] = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
constexpr int kTkProtocol = 0;  // the TK family of recorders
constexpr int kListX = 5, kListY = 233, kListWidth = 249;
// The detector is made once for the largest picture.
constexpr int kLargestWidth = 2592, kLargestHeight = 1952;

// Out-of-range values fall to the nearest end, so the tables are not read outside their bounds: 0
// gives index 0 and 25 gives index 9.
int SensitivityIndex(int sensitivity) { return std::clamp(sensitivity, 1, 10) - 1; }

uint32_t TimeOf(const win::SYSTEMTIME& st) { return static_cast<uint32_t>(CCommonAPI::GetTime(st, 0)); }

}  // namespace

unsigned SmartDetectorThreshold(int sensitivity) { return kThresholds[SensitivityIndex(sensitivity)]; }

int SmartSkipSeconds(int sensitivity) { return kSkipSeconds[SensitivityIndex(sensitivity)]; }

// Resamples the marked grid to the detector's cells, one word per row and one bit per column. A
// missing grid, a size of zero or less, or more cells than the area buffer holds leaves the mask
// all zero. When both grids have the same number of rows, (2r + 1) * rows / (2 * rows) rounds down
// to r, so each cell maps to itself.
void BuildSmartAreaMask(const uint8_t* grid, int columns, int rows, uint32_t mask[kMotionMaskWords]) {
    std::fill(mask, mask + kMotionMaskWords, 0u);
    if (!grid || columns <= 0 || rows <= 0 || columns * rows > static_cast<int>(BSW_SMART_AREA_SIZE)) return;
    for (int r = 0; r < kMotionAreaRows; ++r) {
        // The grid cell under the centre of detector cell (r, c).
        const int gridRow = (2 * r + 1) * rows / (2 * kMotionAreaRows);
        for (int c = 0; c < kMotionAreaColumns; ++c) {
            const int gridColumn = (2 * c + 1) * columns / (2 * kMotionAreaColumns);
            if (grid[gridRow * columns + gridColumn]) mask[r] |= 1u << c;
        }
    }
}

CTabSmartDlgEx::CTabSmartDlgEx(IPanelHost& host)
    : CSearchTabPage(IDD_TAB_SMART, host), m_range(*this, kSmartDateRangeIds) {}

CTabSmartDlgEx::~CTabSmartDlgEx() {
    // A deliverer that is still in OnSmartFrame finishes before the detector goes.
    m_bRunning = false;
    // m_bRunning is already false when the lock is taken, so a deliverer that was waiting for the
    // lock fails its second IsRunning test and does not touch the detector.
    std::lock_guard<std::mutex> g(m_frameLock);
    MotionDestroy(m_pMotion);
    m_pMotion = nullptr;
}

// ---- building ----

ui::BOOL CTabSmartDlgEx::OnInitDialog() {
    if (!CSearchTabPage::OnInitDialog()) return FALSE;
    const ui::DWORD visible = ui::WS_VISIBLE;
    auto smartText = [this](const char16_t* key) { return Text(u"SMART_SEARCH", key); };
    m_group.Create(smartText(u"ID_SEARCH_SMART"), ui::BS_GROUPBOX | visible, ui::RECT{0, 5, 263, 545}, this,
                   IDC_SMART_GROUP);
    m_range.Create();
    m_channelLabel.Create(smartText(u"ID_SMART_CHANNEL"), visible, ui::RECT{12, 95, 92, 120}, this,
                          IDC_SMART_CHANNEL_LABEL);
    m_channels.Create(ui::CBS_DROPDOWNLIST | visible, ui::RECT{110, 95, 250, 115}, this, IDC_SMART_CHANNEL);
    m_motionGroup.Create(smartText(u"ID_SMART_MOTION_SETTING"), ui::BS_GROUPBOX | visible, ui::RECT{9, 120, 254, 180},
                         this, IDC_SMART_MOTION_GROUP);
    LoadStrip(m_areaStrip, "Image\\AllArea.bmp");
    m_btnAreaAll.Create("", ui::BS_PUSHBUTTON | visible, ui::RECT{180, 135, 212, 167}, this, IDC_SMART_AREA_ALL);
    m_btnClear.Create("", ui::BS_PUSHBUTTON | visible, ui::RECT{215, 135, 247, 167}, this, IDC_SMART_CLEAR);
    SkinFromStateBlocks(m_btnAreaAll, m_areaStrip, 0, 2, 32);
    SkinFromStateBlocks(m_btnClear, m_areaStrip, 1, 2, 32);
    m_sensitivityLabel.Create(smartText(u"ID_SMART_MOTION_SENSITIVITY"), visible, ui::RECT{17, 142, 95, 155}, this,
                              IDC_SMART_SENSITIVITY_LABEL);
    m_sensitivities.Create(ui::CBS_DROPDOWNLIST | visible, ui::RECT{119, 142, 166, 163}, this, IDC_SMART_SENSITIVITY);
    // The entries run from 1 to 10 in order, which lets the rest of the page convert between list
    // index and sensitivity by adding or subtracting 1.
    for (int n = 1; n <= 10; ++n) m_sensitivities.AddString(QString("%1").arg(n, 2));
    m_sensitivities.SetCurSel(kSmartDefaultSensitivity - 1);
    m_nSensitivity = kSmartDefaultSensitivity;
    CreateSearchButton(m_btnSearch, SearchButtonArt::Search, ui::RECT{185, 185, 217, 217}, IDC_SMART_SEARCH);
    CreateSearchButton(m_btnCancel, SearchButtonArt::Cancel, ui::RECT{220, 185, 252, 217}, IDC_SMART_CANCEL);
    m_separator.Create("", ui::SS_SUNKEN | visible, ui::RECT{8, 223, 251, 225}, this, IDC_SMART_SEPARATOR);

    CreateResultList(m_group, m_list, ui::RECT{kListX, kListY, kListX + kListWidth, kListY + 274}, IDC_SMART_LIST);
    const std::u16string no = smartText(u"ID_SMART_NO").toStdU16String();
    const std::u16string channel = smartText(u"ID_SMART_CHANNEL").toStdU16String();
    const std::u16string time = smartText(u"ID_SMART_LIST").toStdU16String();
    // The first two columns take 35 + 75 = 110 pixels and the time column gets the rest of the
    // client width; the 110 has to follow any change to those two widths.
    const tagGridColumn columns[] = {
        {no.c_str(), 35, 0}, {channel.c_str(), 75, 0}, {time.c_str(), m_list.ClientWidth() - 110, 0}};
    m_list.AddColumn(columns, 3);
    LayoutControls(545);
    m_pMotion = MotionCreate(kLargestWidth, kLargestHeight);
    // Comes last because SetUiState touches the buttons, lists and date fields created above.
    SetUiState(SMART_STATE_INITIAL);
    return TRUE;
}

// ---- states ----

void CTabSmartDlgEx::SetUiState(int state) {
    m_nUiState = state;
    const bool searching = state == SMART_STATE_SEARCHING;
    const bool areaReady = state == SMART_STATE_READY;
    m_btnSearch.EnableWindow(!searching);
    m_range.StartCalendarButton().EnableWindow(!searching);
    m_range.EndCalendarButton().EnableWindow(!searching);
    m_btnAreaAll.EnableWindow(areaReady);
    m_btnClear.EnableWindow(areaReady);
    m_channels.EnableWindow(!searching);
    m_sensitivities.EnableWindow(areaReady);
    if (state == SMART_STATE_INITIAL) {
        // The start comes from the calendar, the search date or the play time.
        m_range.StartDateField().SetReadOnly(TRUE);
        m_range.StartTimeField().SetReadOnly(TRUE);
    }
    m_range.EndDateField().SetReadOnly(searching);
    m_range.EndTimeField().SetReadOnly(searching);
}

bool CTabSmartDlgEx::InBackup() const { return InBackupPlayback(); }

// ---- the panel's and the view's calls ----

void CTabSmartDlgEx::OnEnterPage() {
    // The channel is kept zero-based, while the list shows it from 1: index 0 reads as 01. It is
    // reset together with the list selection so that the two agree.
    m_nChannel = 0;
    const int site = CurrentSite();
    m_nKind = m_host.GetServerControl().GetSmartSearchKind(site);
    if (m_nKind == SMART_KIND_DIRECTION) m_host.ShowSmartArrowButtons(TRUE);
    m_channels.ResetContent();
    const QString name = Text(u"SMART_SEARCH", u"ID_SMART_CHANNEL");
    // The clamp turns a negative camera count into an empty list and caps a large one at
    // MAX_CAMERAS.
    const int cameras = std::clamp(m_host.GetSiteStore().GetCameraCount(site), 0, MAX_CAMERAS);
    for (int n = 1; n <= cameras; ++n) m_channels.AddString(QString("%1 %2").arg(name).arg(n, 2, 10, QChar('0')));
    m_channels.SetCurSel(0);
    // Clears the grid and the drag rectangle.
    m_host.SelectWholeSmartArea(0);
    SetUiState(SMART_STATE_INITIAL);
    m_host.GetSiteStore().GetTileMap().GoToTile(0);
}

void CTabSmartDlgEx::EmptyHits() {
    std::lock_guard<std::mutex> g(m_hitLock);
    m_hits.clear();
}

void CTabSmartDlgEx::ClearResults() {
    if (m_list.RowCountGet() > 0) EmptyResultList();
}

// Abandons the search and its results, unlike OnSearchFinished, which keeps the hits for playing.
void CTabSmartDlgEx::StopSearch() {
    StopPlaybackIfRunning();
    SetUiState(SMART_STATE_INITIAL);
    win::PostMessage(m_host.GetPaneWindow(), WM_PANE_SET_MODE, static_cast<ui::WPARAM>(m_host.GetSearchKind()), 0);
    // The mode leaves the pane's play controls off; the page's camera, handed
    // over after it, turns them on again, so that the user can show a picture
    // to mark the area on.
    m_host.SendCameraInfoToPane(CurrentSite(), m_nChannel);
    EmptyHits();
    ClearResults();
    // This count is also the index of the first hit not yet listed, so it must return to zero
    // whenever the hits and the rows are emptied.
    m_nShownRows = 0;
    m_bRunning = false;
    m_host.ResetAllTiles();
    m_host.RepaintDisplay();
}

// Ends a run, also after a failed send. m_bRunning drops at once, so answers arriving from now on
// are ignored, while the changes to the controls go through OnGui because OnSmartFrame can call
// this from a deliverer's thread.
void CTabSmartDlgEx::EnableControls() {
    m_bRunning = false;
    OnGui([this] {
        SetUiState(SMART_STATE_READY);
        win::PostMessage(m_host.GetPaneWindow(), WM_PANE_SMART_DONE, 0, 0);
    });
}

// Ends the run on request, with the hits kept. In a picture run, hits reach the list only now and
// then, so OnSearchNext is called once more to show the rest. That has to come before
// EnableControls, because OnSearchNext does nothing once m_bRunning is false.
void CTabSmartDlgEx::OnSearchFinished() {
    OnGui([this] {
        if (m_nRunKind == SMART_KIND_PICTURES || m_bPictureChain) OnSearchNext();
        EnableControls();
    });
}

void CTabSmartDlgEx::EnterAreaEditState() {
    // Pictures keep coming while the state is already 1: queue one change at a time.
    if (m_nUiState.load() == SMART_STATE_READY || IsRunning() || m_bAreaEditQueued.exchange(true)) return;
    OnGui([this] {
        m_bAreaEditQueued = false;
        if (m_nUiState.load() != SMART_STATE_READY && !IsRunning()) SetUiState(SMART_STATE_READY);
    });
}

void CTabSmartDlgEx::SetSearchDate(const win::SYSTEMTIME& date) {
    if (m_host.GetSearchKind() == SEARCH_KIND_SMART) {
        // On the smart search only the start moves and the chosen end stays; for the other search
        // kinds the range is set from the one day.
        m_range.SetRange(date, m_range.End());
        m_range.GetCalendar().SetDate(date);
    } else {
        m_range.SetDay(date);
    }
}

// Makes the hour from the given time the search range and starts playing the page's channel there.
// A start of 10:15:00 gives an end of 11:15:00. The fields are filled here because OnSearch reads
// its range from them and overwrites m_searchStart and m_searchEnd.
void CTabSmartDlgEx::SetPlayTime(const win::SYSTEMTIME& time) {
    const uint32_t start = TimeOf(time);
    m_searchStart = start;
    m_searchEnd = start + 3600;
    win::SYSTEMTIME end{};
    if (!RecordTimeToSystemTime(start + 3600, &end)) return;
    m_range.SetRange(time, end);
    const int channel = m_nChannel;
    m_host.GetSiteStore().GetTileMap().GoToTile(channel);
    m_host.ApplySplitLayout();
    m_host.SetPlayPosition(time, FALSE);
    m_host.SelectPlayChannel(channel);
    const int state = m_host.GetEngineState();
    if (state != 0 && state != 1) m_host.StopEngine(FALSE);
    m_host.DoPlayCommand(7, 1, 1);
}

void CTabSmartDlgEx::OnChannelChanged() {
    const int channel = std::max(m_channels.GetCurSel(), 0);
    // Set before StopSearch, which hands the pane the camera in m_nChannel again. With nothing
    // selected the list index is -1, which becomes channel 0.
    m_nChannel = channel;
    CSiteInfo& store = m_host.GetSiteStore();
    store.GetTileMap().GoToTile(channel);
    m_host.ApplySplitLayout();
    store.GetTileMap().GoToTile(channel);
    m_host.SendCameraInfoToPane(CurrentSite(), channel);
    m_host.PostTileState(channel);
    StopSearch();
}

// A new value reaches the detector with the next search, because OnSearch sets the threshold when
// a run starts.
void CTabSmartDlgEx::OnSensitivityChanged() { m_nSensitivity = std::max(m_sensitivities.GetCurSel(), 0) + 1; }

void CTabSmartDlgEx::OnAreaClear() { m_host.SelectWholeSmartArea(0); }

void CTabSmartDlgEx::OnAreaAll() { m_host.SelectWholeSmartArea(1); }

// ---- the hit list ----

void CTabSmartDlgEx::AppendHits(const uint32_t* times, size_t count) {
    if (!times || count == 0) return;
    std::lock_guard<std::mutex> g(m_hitLock);
    m_hits.insert(m_hits.end(), times, times + count);
}

void CTabSmartDlgEx::PostSearchNext() { PostMessage(WM_TAB_SEARCH_NEXT, 0, 0); }

// Takes the recorder's answer for one step. The message is posted even when the answer holds no
// hits, because OnSearchNext is what sends the following step; without it a quiet stretch would
// halt the search.
void CTabSmartDlgEx::TakeHits(const std::vector<uint32_t>& times) {
    if (!IsRunning()) return;
    AppendHits(times.data(), times.size());
    PostSearchNext();
}

// Returns a copy, so the caller can walk the hits without holding the lock while new ones are
// added.
std::vector<uint32_t> CTabSmartDlgEx::GetHits() const {
    std::lock_guard<std::mutex> g(m_hitLock);
    return m_hits;
}

// ---- searching ----

void CTabSmartDlgEx::OnSearch() {
    const win::SYSTEMTIME start = m_range.Start(), end = m_range.End();
    if (!IsSearchRangeValid(start, end)) return;
    if (m_host.GetEngineState() > 1) m_host.StopEngine(FALSE);
    win::PostMessage(m_host.GetPaneWindow(), WM_PANE_SET_MODE, static_cast<ui::WPARAM>(m_host.GetSearchKind()), 0);
    const int channel = m_nChannel;
    uint32_t searchStart = TimeOf(start);
    const uint32_t searchEnd = TimeOf(end);
    // The first pass of a repeated hour lies an hour before what the fields say.
    if (start.wHour == m_host.GetChannelDstHour(channel) && m_host.GetRepeatedHourChoice() == 0) searchStart -= 3600;
    // A rectangle of four zeros means that no area was dragged, so the user is asked for one and
    // nothing is sent.
    const ui::RECT drag = m_host.GetSmartDragRect();
    if (drag.left == 0 && drag.top == 0 && drag.right == 0 && drag.bottom == 0) {
        ui::AfxMessageBox(Text(u"MESSAGE", u"ID_MSG_MOTIONAREA"));
        m_host.RepaintDisplay();
        return;
    }
    uint8_t area[BSW_SMART_AREA_SIZE];
    int columns = 0, rows = 0;
    m_host.GetSmartArea(area, &columns, &rows);
    // An area was dragged but no cell is set yet: MarkSmartArea is called and the grid is read
    // again, so that the request and the detector mask use the marked cells.
    if (std::all_of(area, area + sizeof area, [](uint8_t b) { return b == 0; })) {
        m_host.MarkSmartArea();
        m_host.GetSmartArea(area, &columns, &rows);
    }
    EmptyHits();
    ClearResults();
    m_nShownRows = 0;
    const int site = CurrentSite();
    if (site < 0) return;

    {
        // The whole set changes under the lock that OnSmartFrame takes, so a picture cannot be
        // judged with half of the old run's settings. m_bRunning goes up last, when everything is
        // in place.
        std::lock_guard<std::mutex> g(m_frameLock);
        m_nSite = site;
        m_nRunKind = m_nKind;
        m_bRunBackup = InBackup();
        // What the sends need, taken here: the deliverers' threads do not
        // ask the host.
        CServerControl& control = m_host.GetServerControl();
        m_dwWorkerThread = m_host.GetBackupWorkerThreadId();
        m_pTk = m_host.GetSiteStore().GetProtocol(site) == kTkProtocol ? &control.GetTkClient() : nullptr;
        m_connection = m_pTk.load() ? control.TkConnection(site) : 0;
        m_bPictureChain = false;
        m_searchStart = searchStart;
        m_searchEnd = searchEnd;
        // Keeps the start as the fields show it, without the hour taken off for a repeated hour.
        // OnSmartFrame compares it with the time of the previous picture.
        m_userStart = TimeOf(start);
        std::memcpy(m_area, area, sizeof m_area);
        m_dwDirectionMask = m_host.GetSmartDirectionMask();
        m_dwVideoStandard = static_cast<uint32_t>(m_host.GetVideoStandardFlag());
        if (m_nRunKind == SMART_KIND_PICTURES && m_pMotion) {
            uint32_t mask[kMotionMaskWords];
            BuildSmartAreaMask(m_area, columns, rows, mask);
            MotionSetup(m_pMotion, 0, SmartDetectorThreshold(m_nSensitivity), mask);
        }
        // Zero means "nothing yet": no pause after a hit is in force, no picture has been seen and
        // the list has not been refreshed.
        m_skipUntil = m_lastPicture = m_lastFlush = 0;
        m_bRunning = true;
    }
    if (CServerControlTK* tk = m_pTk.load()) tk->ResetSmartKeyFrame();
    m_nextStep = searchStart + kSmartStepSeconds;
    SetUiState(SMART_STATE_SEARCHING);
    win::PostMessage(m_host.GetPaneWindow(), WM_PANE_SMART_DONE, 1, 0);
    // Only a picture search sent directly to the recorder begins by asking for a picture. A run
    // through the backup worker begins with SendStep whatever its kind, which also fills
    // m_bswRequest for later calls of AskPicture.
    const bool sent = m_nRunKind == SMART_KIND_PICTURES && !m_bRunBackup ? AskPicture(searchStart, true)
                                                                         : SendStep(searchStart, true);
    if (!sent) EnableControls();
}

bool CTabSmartDlgEx::SendStep(uint32_t from, bool first) {
    const int site = m_nSite;
    const int channel = m_nChannel;
    // The range includes both ends, hence the minus 1. With a step of 600 seconds, from 1000
    // covers 1000 to 1599 and the next step starts at 1600, so no second is searched twice. The
    // last step is cut at the search end.
    const uint32_t to = std::min<uint32_t>(from + kSmartStepSeconds - 1, m_searchEnd);
    const uint32_t sensitivity = static_cast<uint32_t>(m_nSensitivity.load());
    if (m_bRunBackup) {
        // The posted copy takes the area under the lock that a new search writes it under.
        std::lock_guard<std::mutex> g(m_frameLock);
        m_bswRequest = {first ? nullptr : "351", site,  channel, from, to, sensitivity, m_dwVideoStandard,
                        m_dwDirectionMask,       m_area};
        return PostBswRequest(m_dwWorkerThread, WM_BSW_SMART_SEARCH, m_bswRequest) != FALSE;
    }
    CServerControlTK* tk = m_pTk.load();
    if (!tk) return false;
    const win::UINT connection = m_connection;
    // The direction search takes the channel as a bit and the plain search takes it as a number:
    // channel 3 goes out as 8 here and as 3 below.
    if (m_nRunKind == SMART_KIND_DIRECTION)
        return tk->SendSmartSearch356(connection, from, to, 1u << channel, sensitivity, m_dwDirectionMask, m_area) > 0;
    return tk->SendSmartSearch351(connection, from, to, static_cast<uint32_t>(channel), sensitivity, m_area) > 0;
}

bool CTabSmartDlgEx::AskPicture(uint32_t time, bool first) {
    const uint32_t mask = 1u << m_nChannel;
    if (m_bRunBackup) {
        // Only the time changes; the other fields are still those that SendStep stored when the
        // run began.
        std::lock_guard<std::mutex> g(m_frameLock);
        m_bswRequest.dwFrom = time;
        return PostBswRequest(m_dwWorkerThread, WM_BSW_SMART_NEXT, m_bswRequest) != FALSE;
    }
    CServerControlTK* tk = m_pTk.load();
    if (!tk) return false;
    const win::UINT connection = m_connection;
    return (first ? tk->SendSmartSearch353(connection, time, mask, 1)
                  : tk->SendSmartSearch354(connection, time, mask, 1)) > 0;
}

// Lists the hits that have no row yet, then moves a step search on. It runs in answer to the
// posted message and also directly from OnSearchFinished. A failed send ends the run, so that the
// controls do not stay locked.
void CTabSmartDlgEx::OnSearchNext() {
    if (!IsRunning() || CurrentSite() < 0) return;
    const std::vector<uint32_t> hits = GetHits();
    for (size_t i = static_cast<size_t>(m_nShownRows); i < hits.size(); ++i) AddResultRow(hits[i]);
    m_list.OnSwDoRedraw();
    // The pictures drive a kind-2 search; its end comes with the picture
    // that passes the end, or the recorder's "933".
    const bool pictures = (m_nRunKind == SMART_KIND_PICTURES && !m_bRunBackup) || m_bPictureChain;
    // A step is sent while the next one starts at or before the end.
    const uint32_t next = m_nextStep;
    // A step that starts exactly at the end is still sent and covers that one second, whereas a
    // picture run is over as soon as it reaches the end. With an end of 5000, a next value of 5000
    // sends a step but finishes a picture run.
    if (pictures ? next >= m_searchEnd : next > m_searchEnd) {
        EnableControls();
        return;
    }
    if (pictures) return;
    if (!SendStep(next, false)) {
        EnableControls();
        return;
    }
    m_nextStep = next + kSmartStepSeconds;
}

// Judges one picture, then asks for the next one or lets the run end. A picture that was not
// decoded cannot give a hit, but it still keeps the chain going. The decisions are made under
// m_frameLock and carried out after it is released.
void CTabSmartDlgEx::OnSmartFrame(const uint8_t* luma, uint32_t time, int width, int height, const uint8_t* data,
                                  int length, int decoded) {
    (void)data;
    (void)length;
    if (!IsRunning()) return;
    bool flush = false, askNext = false;
    uint32_t next = 0;
    {
        std::lock_guard<std::mutex> g(m_frameLock);
        // The run may have ended while this thread waited for the lock, so the test is made again.
        if (!IsRunning()) return;
        // From the first picture on, OnSearchNext treats the run as driven by pictures and sends
        // no more steps, whatever kind it was started as.
        m_bPictureChain = true;
        const uint32_t skipUntil = m_skipUntil, lastPicture = m_lastPicture, lastFlush = m_lastFlush;
        const uint32_t end = m_searchEnd;
        int motion = 0;
        if (decoded && luma && m_pMotion) {
            motion = MotionDetect(m_pMotion, nullptr, luma, width, width, height);
            // The change shows in this picture: the hit is the picture before it.
            if (motion && skipUntil <= time && lastPicture != m_userStart && skipUntil < end) AppendHit(lastPicture);
            m_lastPicture = time;
            // The first picture only starts the clock. Later the list is refreshed when more than
            // one step of recorded time has passed: with a step of 600 and a last refresh at 1000,
            // a picture at 1600 does nothing and one at 1601 refreshes.
            if (lastFlush == 0) {
                m_lastFlush = time;
            } else if (lastFlush + kSmartStepSeconds < time) {
                m_lastFlush = time;
                flush = true;
            }
        }
        // Motion opens a pause in which no further hit is stored, so one event does not fill the
        // list. At sensitivity 1, motion at 5000 moves the next request to 5010. Without motion
        // the value becomes this picture's time, and during a pause it stays as it is.
        if (skipUntil <= time)
            m_skipUntil = time + (motion ? static_cast<uint32_t>(SmartSkipSeconds(m_nSensitivity)) : 0);
        next = m_skipUntil;
        m_nextStep = next;
        // Tests the value from before this picture, so one more picture is asked for after the
        // pause crosses the end. With an end of 5008 and motion at 5000, 5010 is still requested;
        // the picture that follows finds 5010 past the end, stores no hit and finishes the run.
        askNext = skipUntil < end;
    }
    // The lock must be free by now: in a backup run AskPicture takes m_frameLock itself, and
    // locking a std::mutex twice from one thread would hang.
    if (flush) PostSearchNext();
    if (askNext) {
        if (!AskPicture(next, false)) EnableControls();
    } else {
        // Past the end: the last hits reach the list and the search ends.
        PostSearchNext();
    }
}

// ---- showing and playing ----

void CTabSmartDlgEx::AddResultRow(uint32_t hit) {
    const int row = m_list.RowAdd(1);
    if (row < 0) return;
    const int channel = std::max(m_channels.GetCurSel(), 0);
    m_list.SetCellText(QString::number(m_nShownRows + 1), 0, row);
    char number[12];
    std::snprintf(number, sizeof number, "%02d", channel + 1);
    m_list.SetCellText(Text(u"SMART_SEARCH", u"ID_SMART_CHANNEL") + " " + QString::fromLatin1(number), 1, row);
    m_list.SetCellText(FormatRecordTime(hit), 2, row);
    ColourDstChangeRow(m_list, row, 3, hit);
    ++m_nShownRows;
}

void CTabSmartDlgEx::OnListClick() {
    // Clicks are ignored during a search, so playing a hit cannot disturb the running requests.
    if (IsRunning()) return;
    const int row = TakeClickedRow();
    // The same hit plays again when it is clicked again.
    ForgetClickedRow();
    if (row < 0) return;
    const std::vector<uint32_t> hits = GetHits();
    if (static_cast<size_t>(row) >= hits.size()) return;
    PlayResultOnTile(m_host, m_host.GetSiteStore().GetTileMap().GetSelectedSite(),
                     static_cast<uint32_t>(m_nChannel.load()), hits[static_cast<size_t>(row)], m_played, 1);
}

// ---- window ----

ui::BOOL CTabSmartDlgEx::PreTranslateMessage(ui::MSG* msg) {
    if (TakeSystemKey(msg)) return TRUE;
    return CSearchTabPage::PreTranslateMessage(msg);
}

ui::LRESULT CTabSmartDlgEx::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    bool datePicked = false;
    // The date range sees each message first and its own are finished here. A newly picked date is
    // passed to the host and the pane, and then the search is dropped, because its results belong
    // to the old range.
    if (m_range.OnMessage(msg, wParam, lParam, &datePicked)) {
        if (datePicked) {
            m_host.SetSearchDate(m_range.Start());
            // The message carries the address of the start held in m_range, not a copy, so m_range
            // must still exist when the message is handled.
            win::PostMessage(m_host.GetPaneWindow(), WM_PANE_SET_DATE, reinterpret_cast<ui::WPARAM>(&m_range.Start()),
                             0);
            StopSearch();
        }
        return 0;
    }
    switch (msg) {
    case ui::WM_COMMAND: {
        const ui::UINT id = ui::LOWORD(wParam);
        const ui::UINT code = ui::HIWORD(wParam);
        if (code == ui::BN_CLICKED) {
            switch (id) {
            case IDC_SMART_SEARCH: OnSearch(); return 0;
            // Cancel ends the run the same way as a normal finish, so the hits found so far stay
            // in the list and can be played.
            case IDC_SMART_CANCEL: OnSearchFinished(); return 0;
            case IDC_SMART_CLEAR: OnAreaClear(); return 0;
            case IDC_SMART_AREA_ALL: OnAreaAll(); return 0;
            default: break;
            }
        }
        if (code == ui::CBN_SELCHANGE && id == IDC_SMART_CHANNEL) {
            OnChannelChanged();
            return 0;
        }
        if (code == ui::CBN_SELCHANGE && id == IDC_SMART_SENSITIVITY) {
            OnSensitivityChanged();
            return 0;
        }
        break;
    }
    case WM_TAB_SEARCH_NEXT: OnSearchNext(); return 0;
    case WM_GRID_LIST_CLICK: OnListClick(); return 0;
    default: break;
    }
    return CSearchTabPage::WindowProc(msg, wParam, lParam);
}

}  // namespace orvik
