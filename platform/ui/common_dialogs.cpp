#include "platform/ui/common_dialogs.h"

#include "platform/ui/gui_thread.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/wnd.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

namespace ui {

namespace {

QString g_printToPdf;

QWidget* OwnerWidget(CWnd* owner) { return owner && owner->GetWidget() ? owner->GetWidget()->window() : nullptr; }

QString WithoutTrailingSlash(QString s) {
    while (s.size() > 1 && (s.endsWith('/') || s.endsWith('\\'))) s.chop(1);
    return s;
}

// The folder dialog with the hook that may refuse a folder, and a list of
// destinations that are not folders beside it.
class ValidatingFolderDialog : public QFileDialog {
public:
    ValidatingFolderDialog(QWidget* parent, const std::function<bool(const QString&)>& validate,
                           const QStringList& places, const QString& placesLabel)
        : QFileDialog(parent), m_validate(validate), m_places(places) {
        setOption(QFileDialog::DontUseNativeDialog);
        // OK stays enabled: with the edit line empty it takes the folder
        // shown (the one the browser opened on, or went to), and a typed
        // folder that is still to be made, or a place, is checked when OK
        // is pressed. The file dialog would grey it for a folder it cannot
        // find; it is enabled again.
        if (QLineEdit* edit = NameEdit()) connect(edit, &QLineEdit::textChanged, this, [this] { EnableOk(); });
        if (QPushButton* ok = OkButton()) ok->installEventFilter(this);
        if (m_places.isEmpty()) return;
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (!grid) return;
        auto* list = new QListWidget(this);
        list->setObjectName(QStringLiteral("places"));
        list->addItems(m_places);
        list->setMaximumHeight(list->sizeHintForRow(0) * int(std::min<qsizetype>(m_places.size(), 4)) +
                               2 * list->frameWidth() + 4);
        auto* label = new QLabel(placesLabel, this);
        label->setBuddy(list);
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(list, row, 1, 1, grid->columnCount() - 1);
        connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            if (QLineEdit* edit = NameEdit()) edit->setText(item->text());
        });
        connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
            if (QLineEdit* edit = NameEdit()) edit->setText(item->text());
            accept();
        });
    }
    void accept() override {
        // A place is taken as typed: resolved as a path it would name a
        // folder below the current one.
        const QString typed = NameEdit() ? WithoutTrailingSlash(NameEdit()->text().trimmed()) : QString();
        for (const QString& place : m_places) {
            if (typed != WithoutTrailingSlash(place)) continue;
            if (m_validate && !m_validate(place)) return;
            m_chosenPlace = place;
            QDialog::accept();
            return;
        }
        const QStringList files = selectedFiles();
        if (m_validate && !files.isEmpty() && !m_validate(files.front())) return;
        QFileDialog::accept();
    }
    const QString& ChosenPlace() const { return m_chosenPlace; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange && watched == OkButton() && !OkButton()->isEnabled())
            QTimer::singleShot(0, this, [this] { EnableOk(); });
        return QFileDialog::eventFilter(watched, event);
    }

private:
    QLineEdit* NameEdit() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }
    QPushButton* OkButton() const {
        auto* box = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        return box ? box->button(QDialogButtonBox::Open) : nullptr;
    }
    void EnableOk() {
        if (QPushButton* ok = OkButton(); ok && !ok->isEnabled()) ok->setEnabled(true);
    }

    const std::function<bool(const QString&)>& m_validate;
    const QStringList m_places;
    QString m_chosenPlace;
};

}  // namespace

int CCommonDialog::DoModal() {
    if (!IsGuiThread()) return CallOnGuiThread<int>([this] { return DoModal(); }, IDCANCEL);
    return GetModalService().RunCommonDialog(*this, m_pParentWnd);
}

// ---- file ----

CFileDialog::CFileDialog(BOOL openFileDialog, const QString& defExt, const QString& fileName, DWORD flags,
                         const QString& filter, CWnd* parent)
    : CCommonDialog(parent),
      m_bOpenFileDialog(openFileDialog),
      m_strDefExt(defExt),
      m_strFileName(fileName),
      m_dwFlags(flags),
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
    dlg.setFileMode(m_bOpenFileDialog
                        ? ((m_dwFlags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile)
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
    ValidatingFolderDialog dlg(OwnerWidget(owner), m_validate, m_places, m_strPlacesLabel);
    dlg.setWindowTitle(m_strTitle);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    dlg.setFileMode(QFileDialog::Directory);
    const bool atPlace = m_places.contains(m_strFolder);
    if (!m_strFolder.isEmpty() && !atPlace) dlg.setDirectory(m_strFolder);
    if (dlg.exec() != QDialog::Accepted) return IDCANCEL;
    if (!dlg.ChosenPlace().isEmpty()) {
        m_strFolder = dlg.ChosenPlace();
        return IDOK;
    }
    if (dlg.selectedFiles().isEmpty()) return IDCANCEL;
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
