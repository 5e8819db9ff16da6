#pragma once
// Common dialogs: open/save file with filters, folder browsing with an edit
// line and a validation hook, and the print dialog (which yields a printer
// device context; PDF output when a file is set). DoModal goes through the
// modal service, so tests answer them by setting the result fields.
#include "platform/ui/dc.h"
#include "platform/ui/ui_defs.h"
#include "platform/win/zr_export.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace ui {

class CWnd;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

class ZR_EXPORT CCommonDialog {
public:
    explicit CCommonDialog(CWnd* parent) : m_pParentWnd(parent) {}
    virtual ~CCommonDialog() = default;
    // IDOK or IDCANCEL.
    virtual int DoModal();
    // The on-screen dialog (what the screen service runs).
    virtual int ShowOnScreen(CWnd* owner) = 0;

protected:
    CWnd* m_pParentWnd;
};

class ZR_EXPORT CFileDialog : public CCommonDialog {
public:
    // Filter "Text (*.txt)|*.txt|All (*.*)|*.*||", as MFC takes it.
    CFileDialog(BOOL openFileDialog, const QString& defExt = QString(), const QString& fileName = QString(),
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const QString& filter = QString(),
                CWnd* parent = nullptr);
    int ShowOnScreen(CWnd* owner) override;
    QString GetPathName() const { return m_paths.isEmpty() ? QString() : m_paths.front(); }
    QString GetFileName() const;
    QString GetFileExt() const;
    QStringList GetPathNames() const { return m_paths; }
    // The filter in Qt's form ("Text (*.txt);;All (*.*)").
    static QString QtFilter(const QString& mfcFilter);

    BOOL m_bOpenFileDialog;
    QString m_strDefExt;
    QString m_strFileName;  // initial name (or folder)
    QString m_strTitle;
    DWORD m_dwFlags;
    QString m_strFilter;
    QStringList m_paths;  // the answer
};

class ZR_EXPORT CFolderDialog : public CCommonDialog {
public:
    explicit CFolderDialog(const QString& title = QString(), const QString& initialFolder = QString(),
                           CWnd* parent = nullptr);
    int ShowOnScreen(CWnd* owner) override;
    QString GetFolderPath() const { return m_strFolder; }
    // Called with the folder typed or chosen; false keeps the dialog open
    // (or, in tests, makes DoModal's answer IDCANCEL).
    std::function<bool(const QString&)> m_validate;
    // Tests: accept `folder` as if typed into the edit line.
    int Answer(const QString& folder);

    QString m_strTitle;
    QString m_strFolder;
    // Destinations that are not folders (disc-writer drive addresses),
    // listed under `m_strPlacesLabel`: a click puts one into the edit line,
    // and one typed or picked is taken as it stands, not as a path.
    QStringList m_places;
    QString m_strPlacesLabel;
};

class ZR_EXPORT CPrintDialog : public CCommonDialog {
public:
    explicit CPrintDialog(BOOL printSetupOnly = FALSE, CWnd* parent = nullptr);
    ~CPrintDialog() override;
    int ShowOnScreen(CWnd* owner) override;
    // Tests, and settings that print to a file: skip the dialog, print PDF there.
    void SetPdfOutput(const QString& path);
    // A printer context for the chosen printer (600 dots per inch), or null.
    std::unique_ptr<CDC> CreatePrinterDC();
    QString GetDeviceName() const;

    QString m_strPdfOutput;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Process-wide: when set, print dialogs answer IDOK at once and print PDF there.
ZR_EXPORT void SetPrintToPdf(const QString& path);
ZR_EXPORT QString GetPrintToPdf();

}  // namespace ui
