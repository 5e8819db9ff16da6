#pragma once
// CQuorraSystem: the System page (306). It edits the system section: date
// and time (NTP, date format, time server and interval, daylight saving and
// its rules; the time zone is shown only), the buzzers, the update source,
// the hard disk's overwrite and full warning (the event partition is shown
// only), the automatic log-out and the user accounts (a grid with Add, Edit
// and Delete). On the compact model a button asks the host to reboot the
// recorder. A field the user did not change keeps its stored bytes.
#include "libs/quorra/quorra_page.h"
#include "libs/quorra/setup_cfg_image.h"
#include "libs/quorra/system_users.h"

#include "common/controls/dvr_check_box.h"
#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "common/controls/grid_list.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace quorra {

// The time-zone and event-partition texts of a stored index; empty outside
// the tables.
QString TimeZoneText(uint32_t index);
QString PartitionText(uint32_t index);

class CQuorraSystem : public CQuorraPage {
public:
    enum : win::UINT {
        IDC_PAGE_GROUP = 1600,
        IDC_DATETIME_GROUP,
        IDC_NTP,
        IDC_DATE_FORMAT_LABEL,
        IDC_DATE_FORMAT,
        IDC_TIME_ZONE_LABEL,
        IDC_TIME_ZONE,
        IDC_TIME_SERVER_LABEL,
        IDC_TIME_SERVER,
        IDC_PRIVATE_SERVER_LABEL,
        IDC_PRIVATE_SERVER,
        IDC_INTERVAL_LABEL,
        IDC_INTERVAL,
        IDC_DAYLIGHT,
        IDC_START_LABEL,
        IDC_START,  // month, week, day, hour
        IDC_END_LABEL = IDC_START + 4,
        IDC_END,  // month, week, day, hour
        IDC_BUZZER_GROUP = IDC_END + 4,
        IDC_BUZZER,  // button, sensor, motion, system: the section's order
        IDC_BUZZER_ATMPOS = IDC_BUZZER + kSysBuzzers,
        IDC_HDD_GROUP,
        IDC_OVERWRITE_LABEL,
        IDC_OVERWRITE,
        IDC_WARNING_LABEL,
        IDC_WARNING,
        IDC_PARTITION_LABEL,
        IDC_PARTITION,
        IDC_UPDATE_GROUP,
        IDC_UPDATE_ITEM_LABEL,
        IDC_UPDATE_ITEM,
        IDC_UPDATE_METHOD_LABEL,
        IDC_UPDATE_METHOD,
        IDC_UPDATE_SERVER_LABEL,
        IDC_UPDATE_SERVER,
        IDC_USER_GROUP,
        IDC_USER_GRID,
        IDC_ADD,
        IDC_EDIT,
        IDC_DELETE,
        IDC_LOGOUT_GROUP,
        IDC_LOGOUT_LABEL,
        IDC_LOGOUT,
        IDC_REBOOT,
    };
    static constexpr int kDaylightLists = 8;  // the start's four, then the end's
    using Section = std::array<uint8_t, kSystemSectionSize>;

    explicit CQuorraSystem(CQuorraApp& app);
    ~CQuorraSystem() override;

    ui::BOOL OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    int IsChanged() override;
    void Save() override;
    // Ends a user or password dialog that is open, dropping what it holds.
    void ClosePopups() override;

    // The handlers.
    void OnTimeServerChanged();
    void OnUpdateMethodChanged();
    void OnDaylightClicked();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnReboot();

    CDvrCheckBox& Ntp() { return m_ntp; }
    CExtFComboBox& DateFormatList() { return m_dateFormat; }
    CExtFlatEdit& TimeZoneEdit() { return m_timeZone; }
    CExtFComboBox& TimeServerList() { return m_timeServer; }
    CExtFlatEdit& PrivateServerEdit() { return m_privateServer; }
    CExtFComboBox& IntervalList() { return m_interval; }
    CDvrCheckBox& Daylight() { return m_daylight; }
    CExtFComboBox& DaylightList(int index) { return m_daylightLists[static_cast<size_t>(index)]; }
    CDvrCheckBox& Buzzer(int index) { return m_buzzers[static_cast<size_t>(index)]; }
    CDvrCheckBox& BuzzerAtmPos() { return m_buzzerAtmPos; }
    CExtFComboBox& OverwriteList() { return m_overwrite; }
    CExtFComboBox& WarningList() { return m_warning; }
    CExtFlatEdit& PartitionEdit() { return m_partition; }
    CExtFComboBox& UpdateItemList() { return m_updateItem; }
    CExtFComboBox& UpdateMethodList() { return m_updateMethod; }
    CExtFlatEdit& UpdateServerEdit() { return m_updateServer; }
    CExtFComboBox& LogoutList() { return m_logout; }
    CExtGridList& UserGrid() { return m_grid; }
    ui::CButton& RebootButton() { return m_reboot; }
    const CSystemUserList& Users() const { return m_users; }
    const Section& Edited() const { return m_edited; }
    const Section& Saved() const { return m_saved; }

private:
    void CreateControls();
    void FillLists();
    void PrepareUserGrid();
    void LoadControls();
    void FillUserGrid();
    void EnableDaylightLists();
    void Gather();
    void OnCommand(win::WORD id, win::WORD code);
    // Runs a modal dialog of the page; its end code (IDCANCEL when the page
    // was destroyed while the dialog ran: the caller then returns at once).
    int RunPopup(ui::CDialog& dialog);
    uint8_t* At(size_t offset) { return m_edited.data() + offset; }

    Section m_saved{};
    Section m_edited{};
    CSystemUserList m_users;
    QStringList m_levelTexts;
    std::array<std::u16string, 2> m_columnTitles;
    ui::CDialog* m_pPopup = nullptr;
    // False once the page is destroyed: a dialog may still be returning.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QString m_shownPrivateServer, m_shownUpdateServer;

    ui::CFont m_boldFont;
    std::vector<std::unique_ptr<ui::CWnd>> m_fixed;  // group boxes and labels
    CDvrCheckBox m_ntp;
    CExtFComboBox m_dateFormat;
    CExtFlatEdit m_timeZone;
    CExtFComboBox m_timeServer;
    CExtFlatEdit m_privateServer;
    CExtFComboBox m_interval;
    CDvrCheckBox m_daylight;
    std::array<CExtFComboBox, kDaylightLists> m_daylightLists;
    std::array<CDvrCheckBox, kSysBuzzers> m_buzzers;
    CDvrCheckBox m_buzzerAtmPos;
    CExtFComboBox m_overwrite, m_warning;
    CExtFlatEdit m_partition;
    CExtFComboBox m_updateItem, m_updateMethod;
    CExtFlatEdit m_updateServer;
    CExtGridList m_grid;
    ui::CButton m_add, m_edit, m_delete;
    CExtFComboBox m_logout;
    ui::CButton m_reboot;
};

}  // namespace quorra
