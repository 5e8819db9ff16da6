#pragma once
// The window of the export dialog: the form (channels, audio, start and end,
// destination, data type, password), the job list of the export thread with
// each job's status, and the buttons that add, edit, delete, start and
// cancel jobs. CExportDlg is its face to the host. GUI thread only.
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "imports/yarrik/config_file_io.h"
#include "libs/carvell/export_lists.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/date_time_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/range_ctrls.h"
#include "platform/ui/static_ctrl.h"

namespace carvell {

class CExportThread;
class CEXTSave;

class CExportDlgWnd : public ui::CDialog {
public:
    enum : win::UINT {
        IDD = 30043,
        IDC_SETTING_GROUP = 30047,
        IDC_SERVER_LABEL = 30050,
        IDC_SERVER = 30003,
        IDC_CHANNEL_GROUP = 30048,
        IDC_CHANNEL_LABEL = 30051,
        IDC_CHANNEL_FIRST = 30005,  // to 30028, channels 1 to 24
        IDC_AUDIO_LABEL = 30052,
        IDC_AUDIO = 30061,
        IDC_DATETIME_GROUP = 30049,
        IDC_START_LABEL = 30053,
        IDC_END_LABEL = 30054,
        IDC_START_DATE = 30060,
        IDC_END_DATE = 30059,
        IDC_START_HOUR = 30036,
        IDC_START_HOUR_SPIN = 30035,
        IDC_START_MINUTE = 30038,
        IDC_START_MINUTE_SPIN = 30037,
        IDC_END_HOUR = 30039,
        IDC_END_HOUR_SPIN = 30040,
        IDC_END_MINUTE = 30041,
        IDC_END_MINUTE_SPIN = 30042,
        IDC_PATH_LABEL = 30055,
        IDC_PATH = 30062,
        IDC_PATH_BUTTON = 30063,
        IDC_DATA_TYPE_LABEL = 30057,
        IDC_DATA_TYPE = 30029,
        IDC_PASSWORD = 30065,
        IDC_JOB_LIST = 30033,
        IDC_ADD = 30046,
        IDC_EDIT = 30032,
        IDC_DELETE = 30031,
        IDC_EXPORT = 30034,
        IDC_CANCEL = 30004,
        IDC_EXIT = 30030,
    };
    static constexpr int kChannelBoxes = 24;
    static constexpr int kNoHour = 100;

    // Button modes of SetExportBtn.
    enum : int { BTN_NO_JOBS = 5, BTN_RUNNING = 6, BTN_IDLE = 7, BTN_STARTING = 9 };
    // Offered data types: bits 0..2 the formats, bit 3 audio selectable.
    static constexpr uint32_t kDefaultFormats = 11;

    CExportDlgWnd(CExportThread* thread, ui::CWnd* host, const std::u16string& languageFile);
    ~CExportDlgWnd() override;

    win::BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    win::BOOL PreTranslateMessage(win::MSG* msg) override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    // The host's calls.
    void SetServerName(int modelIndex, const std::u16string& name, int channelCount, uint32_t disabledMask,
                       uint32_t ipCameraMask, int passwordCapable);
    void SetExportFormat(uint32_t mask);
    void CreateExportDirectory();
    void UpdateExportListStatus(uint32_t status, int job, uint32_t result);

    void InitControl();
    void ResetControl();
    void InitExportFormat();
    static int GetIpCameraNum(int channel, uint32_t ipCameraMask);
    int CheckControlValue();
    void GetExportData(tagEXPORT_LISTS* record);
    void SetExportData(const tagEXPORT_LISTS& record);
    void ShowExportMainList();
    void ShowExportList(const tagEXPORT_LISTS& record, int row);
    void SetListData(uint32_t status, int column, int row, int32_t progress);
    void SetExportBtn(int mode);
    int IsProgress() const;
    int OnExport(int index);
    int OnExportCancel(int index);
    void NextRequestExport(int index);
    // 1 "DST off", 0 "DST on" (also for any other end of the DST dialog).
    virtual int CheckDSTOff();
    void EnforceCloseFile();
    void DeleteExportFile();

    // Handlers.
    void OnBtnAdd();
    void OnBtnExportListEdit();
    void OnBtnExportListDelete();
    void OnBtnExportApply();
    void OnBtnCancel();
    void OnBtnExit();
    void OnBtnPath();
    void OnBnClickedExportPassword();
    void OnCbnSelchangeComboDataType();
    // `ended`: the job the thread ended, when it names one.
    win::LRESULT OnCommandExport(win::WPARAM what, win::LPARAM ended);
    win::LRESULT OnUpdateExportList(int job);
    // A spin step on one of the four time edits: wraps within 0..max.
    void OnDeltaposSpin(win::UINT editId, int maxValue, int delta);

    // What the form last read and knows.
    uint32_t GetStartTime() const { return m_dwStartTime; }
    uint32_t GetEndTime() const { return m_dwEndTime; }
    const QString& GetReasonText() const { return m_strReason; }
    int GetPasswordOn() const { return m_nPasswordOn; }
    QString DefaultFolder() const;

private:
    // Tells the host to cancel a job's transfer at the recorder (and its file).
    void CancelAtRecorder(int index);
    QString Text(const char16_t* section, const char16_t* key, const char16_t* defaultText = u"");
    int Message(const char16_t* key, const char16_t* defaultText = u"");
    QString ResultText(uint32_t result, bool fromUpdate);
    QString StatusText(uint32_t status, int32_t progress, const QString& reason, const char16_t* mediaDefault);
    void CreateControls();
    void SetTimeEdits(const win::SYSTEMTIME& start, const win::SYSTEMTIME& end);
    // Both times to now and the destination to the default folder (made
    // when missing).
    void ShowNowAndDefaultFolder();
    // Cancel, Delete and Edit wait for a row.
    void DisableRowButtons();
    void ReadForm(win::SYSTEMTIME* start, win::SYSTEMTIME* end) const;
    int SelectedRow() const;
    bool JobWords(int index, uint32_t* status, uint32_t* result, int32_t* progress) const;
    void ClearPassword();
    // Makes the folder when missing; the message when it cannot be.
    void EnsureFolder(const QString& folder, const char16_t* messageSection);
    bool DestinationHasRoom(const QString& folder);
    win::UINT SpinEdit(win::UINT spinId, int* maxValue) const;

    CExportThread* m_pThread;
    ui::CWnd* m_pHost;
    std::unique_ptr<CEXTSave> m_pSave;
    CConfigFileIO m_texts;
    std::u16string m_strLanguageFile;

    int m_nModelIndex = -1;
    std::u16string m_strServerName;
    int m_nChannelCount = 0;
    int m_nPasswordCapable = 0;
    int m_nPasswordOn = 0;
    uint8_t m_password[16] = {};
    uint32_t m_dwFormats = kDefaultFormats;
    QString m_strRememberedFolder;
    uint32_t m_dwStartTime = 0, m_dwEndTime = 0;
    int m_nAmbiguousHour = kNoHour;
    QString m_strReason;
    tagEXPORT_LISTS m_shownJob{};

    ui::CButton m_settingGroup, m_channelGroup, m_dateTimeGroup;
    ui::CStatic m_serverLabel, m_channelLabel, m_audioLabel, m_startLabel, m_endLabel, m_pathLabel, m_dataTypeLabel;
    ui::CComboBox m_server, m_audio, m_dataType;
    ui::CButton m_channels[kChannelBoxes];
    ui::CDateTimeCtrl m_startDate, m_endDate;
    ui::CEdit m_startHour, m_startMinute, m_endHour, m_endMinute;
    ui::CSpinButtonCtrl m_startHourSpin, m_startMinuteSpin, m_endHourSpin, m_endMinuteSpin;
    ui::CEdit m_path;
    ui::CButton m_pathButton, m_passwordBox;
    ui::CListCtrl m_list;
    ui::CButton m_add, m_edit, m_delete, m_export, m_cancel, m_exit;
};

}  // namespace carvell
