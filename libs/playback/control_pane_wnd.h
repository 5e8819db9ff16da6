#pragma once
// CControlPaneWnd: the playback control pane (dialog 300), a child of the
// host's window. It shows the date and time of playback, the calendar
// button, the time table of the selected channel with its zoom and scroll
// controls, eight play buttons, the speed slider and two audio buttons; it
// turns clicks into WM_PANE_ messages to the notify window and keeps its
// controls consistent with what the host posts to it.
//
// Files: control_pane_wnd.cpp (set-up, layout, host messages, enabling),
// control_pane_play.cpp (play and audio buttons), control_pane_time.cpp
// (date, time, calendar, zoom and scrolling).
#include "common/controls/calendar.h"
#include "common/controls/dib_image.h"
#include "common/controls/dvr_check_box.h"
#include "common/controls/flat_edit.h"
#include "common/controls/skin_button.h"
#include "libs/playback/pane_rules.h"
#include "libs/playback/pane_texts.h"
#include "libs/playback/playback.h"
#include "libs/playback/time_table_ctrl.h"
#include "libs/playback/tt_scroll_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/range_ctrls.h"
#include "platform/ui/static_ctrl.h"

#include <QCursor>

#include <array>
#include <memory>
#include <optional>

namespace playback {

class CControlPaneWnd : public ui::CDialog {
public:
    enum : win::UINT {
        IDD = 300,
        IDC_DATE = 3202,
        IDC_DATE_BUTTON = 3203,
        IDC_CAMERA_LABEL = 1048,
        IDC_HOUR_SPIN = 1038,
        IDC_HOUR = 1039,
        IDC_MINUTE_SPIN = 1040,
        IDC_MINUTE = 1041,
        IDC_SECOND_SPIN = 1042,
        IDC_SECOND = 1043,
        IDC_PAGE_LABEL = 1053,
        IDC_PAGE = 1052,
        IDC_GROUP = 1006,
        IDC_SELECT_ALL = 3209,
        IDC_CHANNEL_BOX_FIRST = 3210,  // 3210..3213
        IDC_CHANNEL_LABEL = 1051,
        IDC_TIME_BAR = 3214,
        IDC_PAGE_BAR = 3215,
        IDC_ZOOM_IN = 3207,
        IDC_ZOOM_OUT = 3208,
        IDC_FIRST = 3216,  // First, Pre, Back, Play, Pause, Stop, Next, Last: 3216..3223
        IDC_PRE = 3217,
        IDC_BACK = 3218,
        IDC_PLAY = 3219,
        IDC_PAUSE = 3220,
        IDC_STOP = 3221,
        IDC_NEXT = 3222,
        IDC_LAST = 3223,
        IDC_SPEED_LABEL = 1034,
        IDC_SPEED = 1049,
        IDC_SPEED_BOX = 1050,
        IDC_AUDIO = 3224,
        IDC_TALK = 3225,
    };
    static constexpr int kPlayButtonCount = 8;
    static constexpr int kChannelBoxCount = 4;
    // Clicks on the first audio button closer together than this are ignored.
    static constexpr win::DWORD kAudioClickGapMs = 2000;

    CControlPaneWnd(const tagPaneCreateInfo& info);
    ~CControlPaneWnd() override;

    // Creates the dialog as a child of `parent`; FALSE when it cannot.
    win::BOOL CreatePane(ui::CWnd* parent);

    // The exports that reach the pane.
    void SetFrameTime(const win::SYSTEMTIME& time);
    void EnableControls(bool enable);

    // What tests and the host read back.
    const win::SYSTEMTIME& GetPaneTime() const { return m_time; }
    int GetPlayState() const { return m_nPlayState; }
    int GetAudioContext() const { return m_nAudioContext; }
    CTimeTableCtrl& GetTimeTable() { return m_timeTable; }
    CCalendar& GetCalendar() { return *m_calendar; }
    bool IsCalendarOpen() const { return m_bCalendarOpen; }
    bool IsInitialised() const { return m_bInitialised; }

    ui::BOOL OnInitDialog() override;
    ui::BOOL PreTranslateMessage(ui::MSG* msg) override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    // control_pane_wnd.cpp
    void CreateControls();
    void LoadButtonImages();
    bool OnHostMessage(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
    void OnCommand(win::UINT id, win::WORD code);
    void OnCameraInfo(const tagPaneCameraInfo* info);
    void ShowCameraLabel(const QString& text);
    void OnSearchKind(int kind);
    void OnMode(int mode);
    void OnResetPlayState();
    void OnBusy(bool busy);
    void Notify(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) const;
    win::WPARAM TimeParam() const { return reinterpret_cast<win::WPARAM>(&m_time); }
    bool IsCameraShown() const;
    win::UINT SpinIdOf(win::HWND spin) const;
    void UpdateTimeTableData();

    // control_pane_play.cpp
    void OnPlayButton(int code);
    void JumpToRecording(bool last);
    void ShowPlayLooks(int code);
    void SetEntryEnabled(bool enable);
    void PostChannelSelection();
    void OnAudioClick();
    void OnTalkClick();
    void WorkOutAudio();
    void WorkOutFirstAudio();
    void WorkOutTalk();
    void SwitchAudio(int code, bool on);
    PaneAudioState AudioState() const;
    void OnSpeed();

    // control_pane_time.cpp
    void ShowDate();
    void ShowTime();
    void SetDate(const win::SYSTEMTIME& date);
    void OnSpin(win::UINT id, int pos);
    void OnCursorMoved(bool released);
    void OnTimeIndicator(const win::SYSTEMTIME* time);
    void OpenCalendar();
    void OnDatePicked();
    void OnMonthChanged();
    void OnMonthInfo();
    void Zoom(int step);
    void ZoomWholeDay();
    void UpdateZoomControls();
    void SetUpTimeBar();
    void OnScrolled(win::WPARAM which);

    tagPaneCreateInfo m_info;
    PaneTexts m_texts;
    win::SYSTEMTIME m_time{};
    int m_nPlayState = PLAY_STATE_STOPPED;
    int m_nPressedLook = 0;  // play command whose button shows pressed, 0 none
    int m_nSearchKind = 0;
    int m_nMode = 0;
    int m_nTilesPerPage = 0;
    int m_nChannel = 0;
    int m_nCamera = -1;
    bool m_bCovert = true;
    tagPaneCameraInfo m_camera{};
    int m_nSiteClass = SITE_CLASS_0;
    std::array<bool, PLAY_CHANNEL_COUNT> m_channelSelected{};
    int m_nSpeedPos = kNormalSpeed;
    int m_nChannelPage = 0;
    bool m_bEnabled = false;
    int m_nLastCommand = 0;

    // First audio button: what it offers, whether it shows pressed, the
    // on/off memory of playback audio (11) and listening (13), and the
    // camera it was last offered for.
    int m_nAudioContext = AUDIO_CONTEXT_NONE;
    bool m_bAudioPressed = false;
    bool m_bPlaybackAudioOn = false;
    bool m_bListenOn = false;
    int m_nAudioCamera = -1;
    std::optional<win::DWORD> m_lastAudioClick;
    // Talk button.
    bool m_bTalkOffered = false;
    bool m_bTalkPressed = false;
    int m_nTalkCamera = -1;

    bool m_bInitialised = false;
    bool m_bCalendarOpen = false;
    bool m_bBusy = false;
    QCursor m_cursorBeforeBusy;

    // Controls.
    CExtFlatEdit m_dateBox;
    CSkinButton m_dateButton;
    CExtFlatEdit m_cameraLabel;
    CExtFlatEdit m_hourBox, m_minuteBox, m_secondBox;
    ui::CSpinButtonCtrl m_hourSpin, m_minuteSpin, m_secondSpin;
    ui::CStatic m_pageLabel;
    CExtFlatEdit m_pageBox;
    ui::CButton m_group;
    CDvrCheckBox m_selectAll;
    std::array<CDvrCheckBox, kChannelBoxCount> m_channelBoxes;
    ui::CStatic m_channelLabel;
    CTimeTableCtrl m_timeTable;
    CTTScrollBar m_timeBar{TT_SCROLL_TIME};
    CTTScrollBar m_pageBar{TT_SCROLL_CHANNEL_PAGE};
    CSkinButton m_zoomIn, m_zoomOut;
    std::array<CSkinButton, kPlayButtonCount> m_playButtons;
    ui::CStatic m_speedLabel;
    ui::CSliderCtrl m_speedSlider;
    CExtFlatEdit m_speedBox;
    CSkinButton m_audioButton, m_talkButton;
    ui::CFont m_boxFont;
    CDibImage m_calendarArt, m_zoomArt, m_playArt;
    std::unique_ptr<CCalendar> m_calendar;
};

}  // namespace playback
