#pragma once
// CViewerDisplay: the part of the viewer's main window that puts pictures on
// the screen and describes them: the video area's background, the placement
// of a picture (Original or Full size), drawing a 24-bit picture with its
// labels and time, the information panel (file name, video format, camera
// number, recording mode), the shown date and time in three date formats
// with the zone offset, and the record of the picture on the screen that
// saved stills carry.
//
// The display thread and the playback timer call the drawing and
// information operations for every picture; the window's thread calls the
// others. The operations draw into the video area's back buffer, which the
// window's thread presents; the labels, time texts and the shown picture
// record sit behind one lock; the panel's fields are written on the
// window's thread.
#include "common/jpeg_trailer/jpeg_trailer.h"
#include "common/time_zone/time_zone_words.h"
#include "platform/ui/dib.h"
#include "platform/ui/wnd.h"
#include "tavelo/core/avi_sample.h"
#include "tavelo/core/exp_format.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ui {
class CDC;
}

namespace tavelo {

class CStaticView;
class CViewerTexts;

enum E_VIDEO_SIZE_MODE : int { VIDEO_SIZE_ORIGINAL = 1, VIDEO_SIZE_FULL = 2 };
enum E_VIEWER_FILE_KIND : int { VIEWER_FILE_EXP = 0, VIEWER_FILE_AVI = 1, VIEWER_FILE_STILL = 2 };

// The labels drawn on pictures.
struct PictureLabels {
    int nFlag = 0;   // the labels came with the file
    QString first;   // top left
    QString second;  // top right
};

// The texts of the shown time, and the time they show.
struct ShownTimeTexts {
    QString withZone;
    QString withoutZone;
    win::SYSTEMTIME time{};  // local, as shown
    int nZoneHours = 0;
    int nZoneMinutes = 0;
};

class CViewerDisplay {
public:
    explicit CViewerDisplay(CViewerTexts& texts);
    ~CViewerDisplay();
    CViewerDisplay(const CViewerDisplay&) = delete;
    CViewerDisplay& operator=(const CViewerDisplay&) = delete;

    // Window's thread: the dialog whose panel fields (1011, 1012, 1015,
    // 1016) are written and which is repainted when the area's size
    // changes, and its video area.
    void Attach(ui::CWnd* dialog, CStaticView* area);
    void Detach();

    // The background of the video area: a bitmap file without its file
    // header. FALSE (and no background) when it is not a bitmap file.
    win::BOOL LoadBackground(const std::string& path);
    bool HasBackground() const;

    // Options of the window (any thread).
    void SetVideoSizeMode(int mode) {
        m_nVideoSizeMode = mode == VIDEO_SIZE_FULL ? VIDEO_SIZE_FULL : VIDEO_SIZE_ORIGINAL;
    }
    int VideoSizeMode() const { return m_nVideoSizeMode; }
    void SetDateFormat(int format) { m_nDateFormat = format >= 0 && format <= 2 ? format : 0; }
    int DateFormat() const { return m_nDateFormat; }
    // "DVR Time": shown times in the recorder's zone instead of the PC's.
    void SetRecorderTime(bool on) { m_bRecorderTime = on; }
    bool RecorderTime() const { return m_bRecorderTime; }
    void SetFileKind(int kind) { m_nFileKind = kind; }
    int FileKind() const { return m_nFileKind; }
    // The name the file-name field shows.
    void SetFileName(const QString& name);

    // What the open file tells of its pictures.
    void ClearFileInfo();
    // The labels ("BANK" texts, the extension's second text), IP channel,
    // camera titles, first IP camera, recorder zone and the hidden standard.
    void SetFileInfo(const ExpFileInfo& info);
    // 8-bit labels in the ANSI code page.
    void SetLabels(int flag, const std::string& first, const std::string& second);
    void SetIpChannel(int flag, int number);
    // UTF-8 titles by camera; a single title names every camera (AVI).
    void SetCameraTitles(std::vector<std::string> titles, uint32_t version, uint32_t firstIpCamera);
    // Null: no zone (UTC).
    void SetRecorderZone(const tagTimeZoneWords* zone);
    void SetStandardHidden(bool hidden);
    PictureLabels Labels() const;
    // The first label as printed and saved: the shown camera's title for
    // files of version 3 and up, else the file's first label.
    QString FirstLabel() const;

    // ---- Drawing -------------------------------------------------------
    // Paints the background bitmap over the video area.
    void DrawBackground();
    // Where a picture of pw x ph lands in the video area.
    void CalcPictureRect(int pw, int ph, int* x, int* y, int* w, int* h) const;
    // A 24-bit blue-green-red picture, rows of pw x 3 bytes, bottom row
    // first for ph > 0 and top row first for ph < 0; with its labels and
    // time unless it is a still. Nothing is drawn for a size of 0 or beyond
    // 2592 x 1952.
    void PaintPicture(const uint8_t* pixels, int pw, int ph);
    // The header of the last picture drawn.
    ui::BITMAPINFOHEADER PictureHeader() const;

    // ---- Information -----------------------------------------------------
    // A normalised .exp record header (time, video standard, camera, mode).
    void ShowExpInfo(const uint8_t* header);
    void ShowExpInfo(uint32_t time, uint8_t standard, uint32_t camera, uint32_t mode);
    void ShowAviInfo(const AviPictureInfo& info);
    // A verified still's record: the camera ("%d", or " IP %d" for IP
    // cameras 1 and 2), the recording mode ("%s"), the standard unless
    // hidden, and its time in the record's zone when the record says the
    // recorder's time applies, else in the computer's.
    void ShowStillInfo(const tagJpegInfo& info);
    // Shown time texts for local time `t` in a zone of hours:minutes.
    void FormatZonedTime(const win::SYSTEMTIME& t, int hours, int minutes);
    void FormatPlainTime(const win::SYSTEMTIME& t);
    // The date format changed: the shown time formatted again.
    void ReformatShownTime(bool zoned);
    // "DVR Time" changed: the shown picture's time converted and formatted again.
    void ConvertShownTime(bool zoned);
    // " " and the language's name of the recording mode shown.
    QString RecordingModeText();
    // The recording-mode field again, in the current language (a mode known).
    void ShowRecordingMode();
    // The file-name field shows the file name, the others are emptied.
    void ClearInfoPanel();
    // Shown time texts and the field caches emptied (a new file).
    void ClearShownTexts();

    ShownTimeTexts ShownTime() const;
    int CameraIndex() const;
    // The number of the IP camera the camera field names (" IP %d"); 0 for
    // a plain channel.
    int ShownIpNumber() const;
    // Whether the open file gave the recorder's time zone.
    bool HasRecorderZone() const;
    int RecordingMode() const;
    // The record of the picture on the screen; zeroed before each open.
    tagJpegInfo ShownRecord() const;
    void ZeroShownRecord();
    // The fields the display thread fills itself (zone byte, flags, zone).
    void EditShownRecord(const std::function<void(tagJpegInfo&)>& edit);

private:
    // Converts a universal time by the chosen zone; the zone's hours and minutes out.
    void ToShownZone(const win::SYSTEMTIME& utc, win::SYSTEMTIME* local, int* hours, int* minutes);
    void ShowPicture(uint32_t time, uint32_t camera, uint32_t mode, uint8_t standard, const QString& cameraText,
                     const QString& formatText, bool zoned);
    // Writes the panel fields whose texts changed.
    void WriteChangedFields(const QString& cameraText, const QString& modeText, const QString& formatText,
                            const QString& fileText);
    static QString StandardText(uint8_t standard);
    QString ModeTextOf(uint32_t mode);
    // The title of the shown camera (under the lock).
    QString ShownCameraTitle() const;
    void AreaSize(int* width, int* height) const;

    CViewerTexts& m_texts;
    std::atomic<win::HWND> m_hDialog{0};
    std::atomic<CStaticView*> m_pArea{nullptr};

    std::atomic<int> m_nVideoSizeMode{VIDEO_SIZE_ORIGINAL};
    std::atomic<int> m_nDateFormat{0};
    std::atomic<bool> m_bRecorderTime{true};
    std::atomic<int> m_nFileKind{VIEWER_FILE_EXP};

    mutable std::mutex m_lock;  // everything below
    std::vector<uint8_t> m_background;
    int m_nLastAreaWidth = 0, m_nLastAreaHeight = 0;
    ui::BITMAPINFOHEADER m_pictureHeader{};
    PictureLabels m_labels;
    int m_nIpChannelFlag = 0, m_nIpChannelNumber = 0;
    std::vector<std::string> m_titles;
    uint32_t m_dwVersion = 0;
    uint32_t m_dwFirstIpCamera = 0;
    bool m_bHasZone = false;
    tagTimeZoneWords m_zone{};
    bool m_bStandardHidden = false;
    QString m_fileName;
    ShownTimeTexts m_shown;
    win::SYSTEMTIME m_shownUtc{};
    int m_nCamera = 0;
    int m_nMode = 0;
    int m_nShownIp = 0;
    QString m_cameraCache, m_modeCache, m_formatCache, m_fileCache;
    tagJpegInfo m_record{};
};

}  // namespace tavelo
