#pragma once
// The connection-list export dialog (11011): a folder (browse button) and
// a file name; Save writes the site list and the group list into a new
// .lst file there and never over an existing one.
//
//   CConnectionInfoExport dlg(text);
//   dlg.SetSource(sites, groups);
//   dlg.DoModal();
#include "common/controls/flat_edit.h"
#include "orvik/core/language_text.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

namespace orvik {

class CSiteInfo;
class CGroupListStore;

class CConnectionInfoExport : public ui::CDialog {
public:
    enum : win::UINT {
        IDD = 11011,
        IDC_SAVE_PATH = 2585,
        IDC_FILE_NAME = 2586,
        IDC_BROWSE = 2501,
        IDC_SAVE = 2583,
        IDC_CANCEL = 2584,
        IDC_SAVE_PATH_LABEL = 2581,
        IDC_FILE_NAME_LABEL = 2582,
    };
    static constexpr int kMaxFileName = 32;

    explicit CConnectionInfoExport(CLanguageText& text);

    void SetSource(CSiteInfo& sites, CGroupListStore& groups);

    ui::BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSave();
    void OnBrowse();

    // The file written by the last successful Save.
    QString GetWrittenPath() const { return m_strWritten; }

protected:
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    QString Text(const char16_t* section, const char16_t* key, const char16_t* defaultText);
    void Warn(const QString& text);

    CLanguageText& m_text;
    CSiteInfo* m_pSites = nullptr;
    CGroupListStore* m_pGroups = nullptr;
    QString m_strFolder;  // the browse button's last choice
    QString m_strWritten;
    ui::CStatic m_pathLabel, m_nameLabel;
    CExtFlatEdit m_path, m_name;
    ui::CButton m_browse, m_save, m_cancel;
};

}  // namespace orvik
