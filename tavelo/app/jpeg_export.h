#pragma once
// CJpegExport (template 103): File > JPEG Saving of the viewer. The picture
// on the screen with its labels and time, the channel, the date and time,
// the save folder and a proposed file name; Export writes the picture, with
// the texts burnt in, as a baseline JPEG followed by the still trailer that
// the viewer checks when it opens stills. A failure is shown and the dialog
// stays open.
#include <cstdint>
#include <vector>

#include <QString>

#include "common/jpeg_trailer/jpeg_trailer.h"
#include "common/controls/preview_wnd.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"
#include "tavelo/app/still_host.h"

namespace tavelo {

class CJpegExport : public ui::CDialog {
public:
    enum : ui::UINT {
        IDD = 103,
        IDC_CHANNEL_EDIT = 1029,
        IDC_DATE_EDIT = 1030,
        IDC_FOLDER_EDIT = 1031,
        IDC_FILE_NAME_EDIT = 1032,
        IDC_PREVIEW = 1033,
        IDC_CHANNEL_LABEL = 1034,
        IDC_DATE_LABEL = 1018,
        IDC_SAVE_PATH_LABEL = 1035,
        IDC_FILE_NAME_LABEL = 1036,
        IDC_EXPORT = 1038,
        IDC_BROWSE = 1039,
    };
    static constexpr int kFileNameLimit = 32;
    // The text the viewer's encoder writes into every still's comment segment.
    static constexpr const char* kJpegComment = "ZR DVR";

    CJpegExport(IViewerStillHost& host, ui::CWnd* parent);
    ~CJpegExport() override;

    ui::BOOL OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

    void InitFields();
    // The picture on the screen at its own size, line-doubled for the
    // half-height sizes; the preview letterboxed to 4:3 for 16:9 sizes; the
    // picture with its texts made ready for encoding.
    void PreparePicture();
    void CaptureWithLabels(int w, int h);
    void DrawLabels(ui::CDC& dc, int w, int h);
    void OnBrowse();
    // Encodes and writes the file with its trailer; TRUE written.
    ui::BOOL SaveJpeg();
    void OnExport();

    // ---- what the dialog holds (tests) ----
    QString GetFolder() const { return m_strFolder; }
    bool HasPicture() const { return m_bPicture; }
    int EncodeWidth() const { return m_nEncodeWidth; }
    int EncodeHeight() const { return m_nEncodeHeight; }
    int PreviewWidth() const { return m_nPreviewWidth; }
    int PreviewHeight() const { return m_nPreviewHeight; }
    // The record the trailer carries.
    tagJpegInfo TrailerInfo();

private:
    QString Text(const char* key);
    void PaintPreview(ui::CDC& dc, const ui::RECT& client);
    void ShowSaveFailure();

    IViewerStillHost& m_host;
    ui::CEdit m_folderEdit, m_fileNameEdit;
    QString m_strFolder;
    std::vector<uint8_t> m_jpeg;     // encoder output
    std::vector<uint8_t> m_i420;     // the picture with its texts, planar 4:2:0
    std::vector<uint8_t> m_picture;  // the picture, 24-bit top-down
    std::vector<uint8_t> m_preview;  // the picture as previewed
    std::vector<uint8_t> m_work;     // line doubling and letterboxing
    std::vector<uint8_t> m_capture;  // the picture with its texts, read back
    int m_nEncodeWidth = 0, m_nEncodeHeight = 0;
    int m_nPreviewWidth = 0, m_nPreviewHeight = 0;
    bool m_bPicture = false;
    CPreviewWnd m_previewWnd;
    ui::CEdit m_channelEdit, m_dateEdit;
    ui::CStatic m_labels[4];
    ui::CButton m_browse, m_export, m_cancel;
};

}  // namespace tavelo
