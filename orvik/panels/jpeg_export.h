#pragma once
// The still-image export (dialog "Export"): the selected tile's picture with
// the camera title and the date and time burnt in, saved as a baseline JPEG
// followed by the still trailer (the MD5 of the JPEG and the picture's
// information record) in the export folder. The picture is taken once, when
// the dialog opens. Save writes the file and closes the dialog; a failure is
// shown and the dialog stays.
#include <cstdint>
#include <vector>

#include <QString>

#include "common/jpeg_trailer/jpeg_trailer.h"
#include "common/media/picture_utils.h"
#include "common/controls/preview_wnd.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"

namespace orvik {

class IStillHost;

class CJpegExport : public ui::CDialog {
public:
    enum : ui::UINT {
        IDD = 30050,  // the "Export" template
        IDC_BROWSE = 2501,
        IDC_CHANNEL = 2515,
        IDC_DATETIME = 2521,
        IDC_PREVIEW = 2576,
        IDC_FOLDER = 2577,
        IDC_FILENAME = 2578,
        IDC_CHANNEL_LABEL = 2579,
        IDC_TIME_LABEL = 2580,
        IDC_SAVEPATH_LABEL = 2581,
        IDC_FILENAME_LABEL = 2582,
        IDC_SAVE = 2583,
        IDC_JPEG_CANCEL = 2584,
    };
    static constexpr size_t kYuvBufferSize = 7589376;   // 2592 x 1952 x 3 / 2
    static constexpr size_t kRgbBufferSize = 15178753;  // 2592 x 1952 x 3 + 1
    static constexpr int kFileNameLimit = 32;
    // The text the encoder writes into every still's comment segment.
    static constexpr const char* kJpegComment = "Varno DVR";

    CJpegExport(IStillHost& host, ui::CWnd* owner);
    ~CJpegExport() override;

    ui::BOOL OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

    // The tile's picture of w x h, converted into the picture buffer, is
    // composed with the texts and made ready for encoding.
    void SetPicture(int w, int h);
    // The picture at w x H (field sizes at double height) with the texts,
    // into the encoder's picture.
    void Compose(int w, int h);
    void DrawTexts(ui::CDC& dc, int w, int h);
    // Encodes and writes the file with its trailer; 1 written, 0 failed (no
    // file is left then).
    int Encode();
    void OnSave();
    void OnBrowse();

    // ---- what the dialog holds (the window's texts, tests) ----
    QString GetFolder() const { return m_strFolder; }
    QString GetFileName() const;
    QString GetPath() const;
    QString GetChannelText() const;
    QString GetDateTimeText() const;
    const QString& GetCameraTitle() const { return m_strCameraTitle; }
    const QString& GetTimeText() const { return m_strTimeText; }
    bool HasPicture() const { return m_bPicture; }
    // The encoder's picture size after Compose.
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetIpOrdinal() const { return m_nIpOrdinal; }
    tagJpegInfo GetInfo() const;

private:
    void PaintPreview(ui::CDC& dc, const ui::RECT& client);
    QString Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) const;
    void ShowWriteFailure();

    IStillHost& m_host;

    ui::CEdit m_folderEdit;
    ui::CEdit m_fileNameEdit;
    QString m_strFolder;
    std::vector<uint8_t> m_jpeg;       // encoder output
    std::vector<uint8_t> m_encodeYuv;  // the composed picture in planar 4:2:0
    std::vector<uint8_t> m_picture;    // the tile's picture, 24-bit top-down
    std::vector<uint8_t> m_composed;   // the picture with the texts, blue-green-red
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bPicture = false;
    media::BITMAPINFOHEADER m_header{};
    int m_nPictureWidth = 0;
    int m_nPictureHeight = 0;
    int m_nTile = -1;
    int m_nCamera = -1;
    int m_nSite = -1;
    int m_nIpOrdinal = 0;
    CPreviewWnd m_preview;
    ui::CEdit m_channelEdit;
    ui::CEdit m_dateTimeEdit;
    QString m_strCameraTitle;
    QString m_strTimeText;

    // the information record
    uint32_t m_tPicture = 0;
    uint8_t m_byVideoStandard = 0;
    uint32_t m_dwRecordingMode = 0;
    uint8_t m_timeZone[28] = {};
    uint8_t m_byModelFlag = 0;

    ui::CStatic m_labels[4];
    ui::CButton m_save;
    ui::CButton m_cancel;
    ui::CButton m_browse;
};

}  // namespace orvik
