// The central view's day tables: a recorder's day of recorded minutes
// becomes, per tile of the playback site, the minute flags the pane draws,
// with the hour that repeats when daylight saving ends kept apart; and the
// routing of month records to the tab or the pane that waits for one.
//
// The recorder counts the minutes of a day from local midnight as they
// pass: a day with a spring change holds 1,380 of them, one with an autumn
// change 1,500. The fill walks the day hour by hour and compares each
// hour's offset from UTC with the offset at midnight to find where it lands
// on the local clock.
#include <cmath>
#include <cstring>
#include <ctime>

#include "imports/yarrik/common_api.h"
#include "orvik/core/site_info.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/child_view.h"
#include "platform/win/clock.h"

namespace orvik {

namespace {

constexpr int kBlocks = 25;
constexpr int kBlockMinutes = 60;
constexpr int kTableMinutes = TIME_TABLE_MINUTES;  // 1,500
constexpr int kNoRepeatedHour = 100;

// Whole hours between the local and the UTC clock at a moment, the UTC
// clock's minutes and seconds dropped, moved half a second away from zero,
// kept in -23..23 with its sign.
int HourOffset(time_t moment) {
    struct tm local {
    }, utc{};
    localtime_r(&moment, &local);
    gmtime_r(&moment, &utc);
    utc.tm_min = 0;
    utc.tm_sec = 0;
    const double seconds = std::difftime(timegm(&local), timegm(&utc));
    const double days = (seconds + (seconds < 0 ? -0.5 : 0.5)) / 86400.0;
    return static_cast<int>(days * 24) % 24;
}

// The local hour of a moment.
int LocalHour(time_t moment) {
    struct tm local {};
    localtime_r(&moment, &local);
    return local.tm_hour;
}

// Minute m (0..1499) of a tile's flags.
uint8_t* MinuteFlags(CHANNEL_PLAY_INFO& info, int minute) {
    return minute < PLAY_MINUTES_PER_DAY ? &info.minuteFlags[minute] : &info.extraFlags[minute - PLAY_MINUTES_PER_DAY];
}

// Local midnight of the day, or -1 for a date outside the calendar.
time_t LocalMidnight(const win::SYSTEMTIME& day) {
    win::SYSTEMTIME midnight{};
    midnight.wYear = day.wYear;
    midnight.wMonth = day.wMonth;
    midnight.wDay = day.wDay;
    return static_cast<time_t>(CCommonAPI::GetTime(midnight, 0));
}

// One tile's day from the camera's 1,500 minutes.
void FillTile(CHANNEL_PLAY_INFO& info, const uint8_t* source, time_t midnight, int baseOffset) {
    bool repeatedSeen = false;
    bool found = false;
    int shift = 0;  // minutes a block lands away from its own place
    info.hasData = 0;
    info.firstTime = 0;
    info.lastTime = 0;
    for (int h = 0; h < kBlocks; ++h) {
        const time_t blockStart = midnight + static_cast<time_t>(h) * 3600;
        const int offset = HourOffset(blockStart);
        const uint8_t* block = source + h * kBlockMinutes;
        bool intoRepeatField = false;
        if (offset > baseOffset) {
            shift = kBlockMinutes;
            info.hasRepeatHour = 0;
        } else if (offset < baseOffset) {
            info.hasRepeatHour = 1;
            if (!repeatedSeen) {
                repeatedSeen = true;
                info.repeatHour = LocalHour(blockStart) + kNoRepeatedHour;
                std::memcpy(info.repeatFlags, block, kBlockMinutes);
                intoRepeatField = true;
            }
            shift = -kBlockMinutes;
        } else {
            shift = 0;
            info.hasRepeatHour = 0;
        }
        const int landing = h * kBlockMinutes + (intoRepeatField ? 0 : shift);
        if (!intoRepeatField && landing >= 0 && landing + kBlockMinutes <= kTableMinutes)
            std::memcpy(MinuteFlags(info, landing), block, kBlockMinutes);
        // The 25th hour exists only on a day whose clocks went back.
        if (h == kBlocks - 1 && !repeatedSeen) continue;
        for (int m = 0; m < kBlockMinutes; ++m) {
            if (block[m] == 0) continue;
            // The moment the recorder's minute stands for.
            const auto time = static_cast<int32_t>(blockStart + m * 60);
            if (!found) info.firstTime = time;
            info.lastTime = time;
            found = true;
            info.hasData = 1;
        }
    }
    info.fillTick = win::ClockGetTickCount();
}

}  // namespace

void CChildView::OnTimeTableInfo(const tagTimeTable& table) {
    auto copy = std::make_shared<tagTimeTable>(table);
    RunOnGui([this, copy] { FillDayTables(*copy); });
}

void CChildView::FillDayTables(const tagTimeTable& source) {
    if (m_store.GetCurrentSite() < 0) return;
    auto table = std::make_unique<CHANNEL_PLAY_TABLE>();
    m_app.GetTileTableCopy(table.get());
    m_TimeTable = source;
    const time_t midnight = LocalMidnight(m_ViewTime);
    if (midnight < 0) return;
    const int baseOffset = HourOffset(midnight);
    const int site = m_main.GetPlaybackSite();
    CTileMap& tiles = m_store.GetTileMap();
    for (int tile = 0; tile < TILE_COUNT; ++tile) {
        TILE_MAP_ENTRY entry{};
        if (site < 0 || !tiles.GetTileEntry(tile, &entry) || entry.site != site) continue;
        if (entry.camera < 0 || entry.camera >= TIME_TABLE_CAMERAS) continue;
        FillTile(table->channel[tile], source.byMinute[entry.camera], midnight, baseOffset);
    }
    m_app.SetTileTable(*table);
    PostTileState(tiles.GetSelectedTile());
}

int CChildView::GetChannelDstHour(int tile) const {
    if (tile < 0 || tile >= PLAY_CHANNEL_COUNT) return kNoRepeatedHour;
    const CHANNEL_PLAY_INFO& info = m_app.GetTileTable()->channel[tile];
    return info.hasRepeatHour ? info.repeatHour - kNoRepeatedHour : kNoRepeatedHour;
}

void CChildView::DispatchMonthInfo(const tagMonthInfo& month) {
    RunOnGui([this, month] { RouteMonthInfo(month); });
}

void CChildView::RouteMonthInfo(const tagMonthInfo& month) {
    if (m_pTabDlg) {
        ISearchDatePage* const tabs[] = {m_pTabDlg->GetEventTab(), m_pTabDlg->GetSmartTab(), m_pTabDlg->GetAtmposTab(),
                                         m_pTabDlg->GetLogTab()};
        for (ISearchDatePage* tab : tabs) {
            if (tab && tab->IsCalendarBusy()) {
                tab->OnMonthInfo(month);
                return;
            }
        }
    }
    // Written here on the GUI thread before the post, so the pane reads the
    // whole record when it takes the message.
    m_app.SetParamBlock(month);
    PostToPane(WM_PANE_MONTH_INFO, 0, 0);
}

}  // namespace orvik
