#include "platform/ui/common_dialogs.h"

#include "platform/ui/gui_thread.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/wnd.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

namespace ui {

namespace {

QString g_printToPdf;

QWidget* OwnerWidget(CWnd* owner) { return owner && owner->GetWidget() ? owner->GetWidget()->window() : nullptr; }

// The folder dialog with the hook that may refuse a folder.
class ValidatingFolderDialog : public QFileDialog {
public:
    ValidatingFolderDialog(QWidget* parent, const std::function<bool(const QString&)>& validate)
        : QFileDialog(parent), m_validate(validate) {}
    void accept() override {
        const QStringList files = selectedFiles();
        if (m_validate && !files.isEmpty() && !m_validate(files.front())) return;
        QFileDialog::accept();
    }

private:
    const std::function<bool(const QString&)>& m_validate;
};

}  // namespace

int CCommonDialog::DoModal() {
    if (!IsGuiThread()) return CallOnGuiThread<int>([this] { return DoModal(); }, IDCANCEL);
    return GetModalService().RunCommonDialog(*this, m_pParentWnd);
}

// ---- file ----

CFileDialog::CFileDialog(BOOL openFileDialog, const QString& defExt, const QString& fileName, DWORD flags, const QString& filter,
                         CWnd* parent)
    : CCommonDialog(parent), m_bOpenFileDialog(openFileDialog), m_strDefExt(defExt), m_strFileName(fileName), m_dwFlags(flags),
      m_strFilter(filter) {}

QString CFileDialog::QtFilter(const QString& mfcFilter) {
    const QStringList parts = mfcFilter.split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        if (name.isEmpty() && patterns.isEmpty()) break;
        patterns.replace(';', ' ');
        // The name usually shows its patterns already; Qt reads them from the parentheses.
        out << (name.contains('(') ? QString("%1").arg(name).section('(', 0, 0).trimmed() + " (" + patterns + ")"
                                   : name + " (" + patterns + ")");
    }
    return out.join(";;");
}

QString CFileDialog::GetFileName() const { return QFileInfo(GetPathName()).fileName(); }

QString CFileDialog::GetFileExt() const { return QFileInfo(GetPathName()).suffix(); }

int CFileDialog::ShowOnScreen(CWnd* owner) {
    QFileDialog dlg(OwnerWidget(owner), m_strTitle);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dlg.setFileMode(m_bOpenFileDialog ? ((m_dwFlags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile)
                                      : QFileDialog::AnyFile);
    if (!(m_dwFlags & OFN_OVERWRITEPROMPT)) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (!m_strFilter.isEmpty()) dlg.setNameFilter(QtFilter(m_strFilter));
    if (!m_strDefExt.isEmpty()) dlg.setDefaultSuffix(m_strDefExt);
    if (!m_strFileName.isEmpty()) dlg.selectFile(m_strFileName);
    if (dlg.exec() != QDialog::Accepted) return IDCANCEL;
    m_paths = dlg.selectedFiles();
    return m_paths.isEmpty() ? IDCANCEL : IDOK;
}

// ---- folder ----

CFolderDialog::CFolderDialog(const QString& title, const QString& initialFolder, CWnd* parent)
    : CCommonDialog(parent), m_strTitle(title), m_strFolder(initialFolder) {}

int CFolderDialog::ShowOnScreen(CWnd* owner) {
    ValidatingFolderDialog dlg(OwnerWidget(owner), m_validate);
    dlg.setWindowTitle(m_strTitle);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    dlg.setFileMode(QFileDialog::Directory);
    if (!m_strFolder.isEmpty()) dlg.setDirectory(m_strFolder);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return IDCANCEL;
    m_strFolder = dlg.selectedFiles().front();
    return IDOK;
}

int CFolderDialog::Answer(const QString& folder) {
    if (m_validate && !m_validate(folder)) return IDCANCEL;
    m_strFolder = folder;
    return IDOK;
}

// ---- print ----

struct CPrintDialog::Impl {
    std::unique_ptr<QPrinter> printer;
};

void SetPrintToPdf(const QString& path) { g_printToPdf = path; }
QString GetPrintToPdf() { return g_printToPdf; }

CPrintDialog::CPrintDialog(BOOL, CWnd* parent) : CCommonDialog(parent), m_impl(std::make_unique<Impl>()) {
    m_strPdfOutput = g_printToPdf;
}

CPrintDialog::~CPrintDialog() = default;

void CPrintDialog::SetPdfOutput(const QString& path) { m_strPdfOutput = path; }

int CPrintDialog::ShowOnScreen(CWnd* owner) {
    if (!m_strPdfOutput.isEmpty()) return IDOK;
    m_impl->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dlg(m_impl->printer.get(), OwnerWidget(owner));
    if (dlg.exec() != QDialog::Accepted) {
        m_impl->printer.reset();
        return IDCANCEL;
    }
    return IDOK;
}

std::unique_ptr<CDC> CPrintDialog::CreatePrinterDC() {
    auto printer = std::move(m_impl->printer);
    if (!printer) printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!m_strPdfOutput.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_strPdfOutput);
    }
    printer->setResolution(600);
    auto dc = std::make_unique<CDC>();
    if (!dc->AttachPrinter(std::move(printer))) return nullptr;
    return dc;
}

QString CPrintDialog::GetDeviceName() const {
    if (!m_strPdfOutput.isEmpty()) return QStringLiteral("PDF");
    return m_impl->printer ? m_impl->printer->printerName() : QString();
}

}  // namespace ui
