#include "tavelo/app/jpeg_export.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/still_file/still_file.h"
#include "common/tile_draw/dib_file.h"
#include "common/media/frame_format.h"
#include "common/picture_draw/still_compose.h"
#include "common/picture_draw/still_labels.h"
#include "platform/ui/modal_service.h"
#include "tavelo/media/picture_convert.h"
#include "tavelo/ui/folder_dialog.h"
#include "tavelo/ui/viewer_display.h"
#include "tavelo/ui/viewer_ids.h"
#include "tavelo/ui/viewer_texts.h"

namespace tavelo {

using namespace ui;

namespace {

constexpr size_t kEncoderOutputBytes = 7589376;  // one 2592 x 1952 picture in 4:2:0

// Layout (client coordinates).
constexpr int kDialogWidth = 340, kDialogHeight = 414;
constexpr RECT kPreviewRect{10, 10, 330, 250};
constexpr int kLabelLeft = 10, kLabelRight = 92, kFieldLeft = 96, kFieldRight = 330;
constexpr int kRowTop[] = {260, 288, 316, 344};
constexpr int kRowHeight = 22;

// A name written inside the save folder, never beside or above it.
bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QStringLiteral(".."));
}

}  // namespace

CJpegExport::CJpegExport(IViewerStillHost& host, CWnd* parent) : CDialog(IDD, parent), m_host(host) {
    SetInitialSize(kDialogWidth, kDialogHeight);
}

CJpegExport::~CJpegExport() = default;

QString CJpegExport::Text(const char* key) { return m_host.Texts().Text("JPEGPREVIEW", key); }

BOOL CJpegExport::OnInitDialog() {
    CDialog::OnInitDialog();
    InitFields();
    return TRUE;
}

void CJpegExport::InitFields() {
    // The window's texts and controls.
    SetWindowText(Text("TITLE"));
    m_previewWnd.Create(QString(), WS_CHILD | WS_VISIBLE, kPreviewRect, this, IDC_PREVIEW);
    m_previewWnd.SetPainter([this](CDC& dc, const RECT& client) { PaintPreview(dc, client); });
    const struct {
        UINT id;
        const char* key;
    } labels[] = {{IDC_CHANNEL_LABEL, "CHANNEL"},
                  {IDC_DATE_LABEL, "TIME"},
                  {IDC_SAVE_PATH_LABEL, "SAVEPATH"},
                  {IDC_FILE_NAME_LABEL, "FILENAME"}};
    for (size_t i = 0; i < std::size(labels); ++i)
        m_labels[i].Create(Text(labels[i].key), SS_LEFT | WS_VISIBLE,
                           RECT{kLabelLeft, kRowTop[i] + 3, kLabelRight, kRowTop[i] + kRowHeight}, this, labels[i].id);
    const auto row = [](int i, int right) { return RECT{kFieldLeft, kRowTop[i], right, kRowTop[i] + kRowHeight}; };
    m_channelEdit.Create(ES_LEFT | WS_VISIBLE, row(0, 170), this, IDC_CHANNEL_EDIT);
    m_dateEdit.Create(ES_LEFT | WS_VISIBLE, row(1, kFieldRight), this, IDC_DATE_EDIT);
    m_folderEdit.Create(ES_LEFT | ES_AUTOHSCROLL | WS_VISIBLE, row(2, kFieldRight - 32), this, IDC_FOLDER_EDIT);
    m_browse.Create(QStringLiteral("..."), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                    RECT{kFieldRight - 28, kRowTop[2], kFieldRight, kRowTop[2] + kRowHeight}, this, IDC_BROWSE);
    m_fileNameEdit.Create(ES_LEFT | ES_AUTOHSCROLL | WS_VISIBLE | WS_TABSTOP, row(3, kFieldRight), this,
                          IDC_FILE_NAME_EDIT);
    m_export.Create(Text("SAVE"), BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, RECT{174, 378, 249, 404}, this,
                    IDC_EXPORT);
    m_cancel.Create(Text("CANCEL"), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, RECT{255, 378, 330, 404}, this, IDCANCEL);
    SetDefID(IDC_EXPORT);

    // The channel, the time, and the label the file name starts with.
    CViewerDisplay& display = m_host.Display();
    const QString channel = m_host.InfoFieldText(IDC_CAMERA_NUMBER);
    const int ip = display.ShownIpNumber();
    const QString label = ip > 0 ? QString::asprintf("[IP%02d]", ip)
                                 : QString::asprintf("[CH%02d]", std::atoi(channel.toLatin1().constData()));
    m_channelEdit.SetWindowText(channel);
    m_dateEdit.SetWindowText(display.ShownTime().withZone);
    m_channelEdit.EnableWindow(FALSE);
    m_dateEdit.EnableWindow(FALSE);

    m_fileNameEdit.SetWindowText(label + QString::fromStdString(m_host.MakeStillFileName()) + QStringLiteral(".jpg"));
    m_fileNameEdit.LimitText(kFileNameLimit);
    m_strFolder = QString::fromStdString(m_host.GetStillFolder());
    m_folderEdit.SetWindowText(m_strFolder);
    m_folderEdit.EnableWindow(FALSE);

    CenterWindow(nullptr);
    PreparePicture();
}

void CJpegExport::PreparePicture() {
    m_bPicture = false;
    int w = 0, h = 0;
    if (!m_host.CopyShownPicture(m_work, &w, &h, false)) return;
    // Half-height pictures with every line twice.
    const bool doubled = media::IsHalfHeightSize(w, h);
    const size_t row = size_t(w) * 3;
    m_picture.assign(row * size_t(doubled ? 2 * h : h), 0);
    CopyRows24(m_work.data(), w, h, m_picture.data(), row, doubled, false);
    if (doubled) h *= 2;

    // The preview: 16:9 pictures letterboxed to 4:3.
    m_nPreviewWidth = w;
    m_nPreviewHeight = h;
    m_preview = m_picture;
    if (media::IsWideSize(w, h)) {
        m_preview.resize(row * size_t(4 * h / 3));
        m_work.resize(m_preview.size());
        LetterboxBgr24To4x3(&m_nPreviewWidth, &m_nPreviewHeight, m_preview.data(), m_work.data());
    }

    m_nEncodeWidth = w;
    m_nEncodeHeight = h;
    m_jpeg.assign(kEncoderOutputBytes, 0);
    CaptureWithLabels(w, h);
    m_bPicture = true;
}

void CJpegExport::CaptureWithLabels(int w, int h) {
    // The file receives what the preview shows, at the picture's own size.
    m_capture.assign(size_t(w) * size_t(h) * 3, 0);
    m_i420.assign(size_t(w) * size_t(h) * 3 / 2 + size_t(w), 0);
    if (ComposeStillPicture(
            m_picture.data(), w, h, w, h, [&](CDC& dc) { DrawLabels(dc, w, h); }, m_capture.data()))
        Rgb24ToI420(m_capture.data(), m_i420.data(), w, h);
}

void CJpegExport::DrawLabels(CDC& dc, int w, int h) {
    CViewerDisplay& display = m_host.Display();
    const PictureLabels labels = display.Labels();
    const QString first = display.FirstLabel();
    const QString time = display.ShownTime().withZone;
    DrawPictureLabels(dc, w, h, &first, labels.nFlag ? &labels.second : nullptr, &time);
}

void CJpegExport::PaintPreview(CDC& dc, const RECT& client) {
    PaintStillPreview(
        dc, client, m_bPicture ? m_preview.data() : nullptr, m_nPreviewWidth, m_nPreviewHeight,
        [this](CDC& memory, int w, int h) { DrawLabels(memory, w, h); },
        m_bPicture ? std::vector<uint8_t>() : tile_draw::LoadBitmapFile(m_host.StartFolder() + "/res/displayback.bmp"));
}

tagJpegInfo CJpegExport::TrailerInfo() {
    tagJpegInfo info = m_host.Display().ShownRecord();
    info.byTimeZone = 1;
    if (m_host.RecorderTimeChecked()) info.byFlags |= 1;
    if (!m_host.Display().HasRecorderZone()) std::memset(info.zone + 4, 0, 4);
    return info;
}

BOOL CJpegExport::SaveJpeg() {
    const int n = m_bPicture ? EncodeStillPicture(m_i420.data(), m_nEncodeWidth, m_nEncodeHeight, kJpegComment,
                                                  m_jpeg.data(), m_jpeg.size())
                             : 0;
    if (n <= 0) {
        std::fputs("Error: Unable to encode frame\n", stdout);
        return FALSE;
    }
    const QString name = m_fileNameEdit.GetWindowText();
    const int written = IsPlainFileName(name) ? WriteStillFile((m_strFolder + QLatin1Char('/') + name).toStdString(),
                                                               m_jpeg.data(), size_t(n), TrailerInfo())
                                              : STILL_CANNOT_CREATE;
    if (written == STILL_WRITTEN) return TRUE;
    std::fputs(
        written == STILL_CANNOT_CREATE ? "Error: Unable to open output file\n" : "Error: Unable to write output file\n",
        stdout);
    return FALSE;
}

void CJpegExport::ShowSaveFailure() {
    CViewerTexts& texts = m_host.Texts();
    MessageBox(this, texts.Text("MESSAGE", "SAVEFAIL", "The picture cannot be saved there."),
               texts.Text("MESSAGE", "INFO"), MB_OK | MB_ICONEXCLAMATION);
}

void CJpegExport::OnExport() {
    if (SaveJpeg()) EndDialog(IDOK);
    else ShowSaveFailure();
}

void CJpegExport::OnBrowse() {
    const QString title = Text("TITLE"), label = Text("SAVEPATH");
    CFolderDialog picker(title.isEmpty() ? QStringLiteral("TITLE") : title,
                         label.isEmpty() ? QStringLiteral("SAVEPATH") : label, m_strFolder, this);
    if (picker.DoModal() != IDOK) return;
    m_strFolder = picker.GetFolderPath();
    m_folderEdit.SetWindowText(m_strFolder);
}

LRESULT CJpegExport::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_EXPORT: OnExport(); return 0;
        case IDC_BROWSE: OnBrowse(); return 0;
        default: break;
        }
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace tavelo
