#pragma once
// CBSearchInfoList ("Backup Search"): the user's backup sets, kept in
// backup.ini of the current folder (UTF-16LE with its byte-order mark), in a
// two-column grid with Add, Edit, Delete and Update; OK chooses the
// selected set. Every way of leaving the dialog saves the list.
//
// A set's folder must show the layout of a recorder store (CheckBackupFolder);
// the same check hands back the folder's 64-byte multi-part record.
//
//   CBSearchInfoList dlg(host, frame);
//   if (dlg.DoModal() == ui::IDOK) open(dlg.GetChosenPath(), dlg.GetChosenName());
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "common/controls/grid_list.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/win/user_file.h"

namespace orvik {

class IPanelHost;

// One backup set: name and folder in the ANSI code page, NUL-terminated.
struct tagBackupSetEntry {
    char name[260];
    char path[260];
};
static_assert(sizeof(tagBackupSetEntry) == 520);

class CBSearchInfoList : public ui::CDialog {
public:
    enum : ui::UINT {
        IDD = 3513,
        IDC_GRID = 3272,
        IDC_ADD = 1017,
        IDC_EDIT = 1012,
        IDC_DELETE = 1015,
        IDC_UPDATE = 3544,
    };
    static constexpr char kFileName[] = "backup.ini";
    static constexpr uint32_t kRecordSize = 64;
    // Characters kept of a name or path read from the file, and of one added.
    static constexpr int kReadChars = 127;
    static constexpr size_t kStoredBytes = 259;
    static constexpr size_t kAddedBytes = 127;

    CBSearchInfoList(IPanelHost& host, ui::CWnd* owner);
    ~CBSearchInfoList() override;

    // TRUE when the folder shows the store layout (names compared without
    // regard to case); when it holds multiPartInfo.dat its first 64 bytes
    // (zero past a shorter file) go to `record` when one is given.
    static ui::BOOL CheckBackupFolder(const QString& path, uint8_t* record);
    // TRUE when the folder holds ATM/POS text files (sacondb/*.pos or saevtdb/*.pos).
    static ui::BOOL HasAtmPosData(const QString& path);
    // backup.ini in the current folder.
    static std::string ListFilePath();
    // Stores text in an entry's field in the ANSI code page, cut to maxBytes
    // on a character boundary.
    static void StoreText(char (&field)[260], const QString& text, size_t maxBytes);

    // A backup.ini that is no backup list is kept aside as damaged and the
    // list starts empty.
    void LoadList();
    // False (with `error` naming the file) when the file could not be
    // written. A damaged file stays as it is while the list is unchanged.
    bool SaveList(win::UserFileError* error = nullptr) const;
    void AddRow(const tagBackupSetEntry& entry);
    void FillGrid();

    ui::BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnUpdate();

    // After OK.
    const QString& GetChosenPath() const { return m_strPath; }
    const QString& GetChosenName() const { return m_strName; }

    const std::vector<tagBackupSetEntry>& GetEntries() const { return m_entries; }
    CExtGridList& GetGrid() { return m_grid; }
    int GetRowCount() const { return static_cast<int>(m_nRowCount); }

private:
    QString Text(const char16_t* key, const char16_t* defaultText) const;
    // The entry of the grid's selected row, -1 when none.
    int SelectedEntry() const;
    void RebuildRows();
    void ShowNoData();
    void FitButtons();
    // SaveList, and a box saying what could not be saved.
    bool SaveListOrSay();
    // The texts of the language file's section MESSAGE.
    std::function<std::u16string(std::u16string_view, std::u16string_view)> Messages() const;

    IPanelHost& m_host;
    CExtGridList m_grid;
    QString m_strPath;
    QString m_strName;
    bool m_bListDamaged = false;
    std::vector<tagBackupSetEntry> m_loadedEntries;
    ui::CButton m_btnAdd;
    ui::CButton m_btnEdit;
    ui::CButton m_btnDelete;
    ui::CButton m_btnOk;
    ui::CButton m_btnCancel;
    ui::CButton m_btnUpdate;
    uint32_t m_nRowCount = 0;
    std::vector<tagBackupSetEntry> m_entries;
};

// The text of an ANSI field.
QString AnsiFieldText(const char* field, size_t size);

// The sets of a backup list file in file order (as the profile functions
// read it: "number" and "name%d" / "path%d" of section "backup"); a set with
// an empty name or path is dropped. Nothing when the file is missing.
std::vector<tagBackupSetEntry> ReadBackupSetList(const std::string& file);
// Writes the whole file: UTF-16LE with its byte-order mark, the sets
// numbered from 1. False when it cannot be written.
bool WriteBackupSetList(const std::string& file, const std::vector<tagBackupSetEntry>& entries);

}  // namespace orvik
