#pragma once
// The e-map window itself (dialog 143), behind CHollinManager: the map
// list, the 16 layout canvases of the map view, the live-picture panel,
// the event log and the snapshot strip; the host's events, the blink of
// an event's icon (timer 2) and the live picture (timer 1).
#include "libs/hollin/cad_binding.h"
#include "libs/hollin/drawing_view.h"
#include "libs/hollin/hollin_config_file.h"
#include "libs/hollin/hollin_live_picture.h"
#include "libs/hollin/hollin_manager.h"
#include "libs/hollin/hollin_picture_loader.h"
#include "libs/hollin/hollin_snapshot.h"
#include "libs/hollin/hollin_view_layout.h"
#include "libs/hollin/zro_draw_lbox.h"
#include "imports/yarrik/config_file_io.h"
#include "platform/ui/button.h"
#include "platform/ui/cmd_ui.h"
#include "platform/ui/dialog.h"
#include "platform/ui/image_list.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/static_ctrl.h"
#include "platform/ui/tool_bar.h"
#include "platform/win/sync.h"

#include <QImage>

#include <array>
#include <memory>

namespace hollin {

constexpr ui::UINT_PTR HOLLIN_TIMER_LIVE = 1;
constexpr ui::UINT_PTR HOLLIN_TIMER_BLINK = 2;
constexpr int kEventLogMaxRows = 10000;
// Event kinds as icons are found by them.
constexpr int HOLLIN_EVENT_MOTION = 1;
constexpr int HOLLIN_EVENT_ALARM_IN = 2;
constexpr int HOLLIN_EVENT_VIDEO_LOSS = 3;
// Images of the event log (bitmap 144, 16 x 16 cells).
constexpr ui::UINT IDB_HOLLIN_LOG_IMAGES = 144;
constexpr ui::UINT IDB_HOLLIN_TOOLBAR = 129;
constexpr int LOG_IMAGE_VIDEO_LOSS = 43;
constexpr int LOG_IMAGE_MOTION = 46;
constexpr int LOG_IMAGE_ALARM_IN = 47;

// The panel the live picture is drawn on.
class CHollinLivePanel : public ui::CWnd {
public:
    void SetFrame(QImage frame);
    const QImage& GetFrame() const { return m_frame; }
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    QImage m_frame;
};

class CHollinManagerDialog : public ui::CDialog, public IHollinConfigHost, public IDrawingViewOwner {
public:
    enum : ui::UINT {
        IDD = 143,
        IDC_TOOLBAR = 1036,
        IDC_LIST_GROUP = 1050,
        IDC_MAP_LIST = 1011,
        IDC_VIEW_GROUP = 1051,
        IDC_CANVAS_AREA = 1002,
        IDC_LIVE = 1039,
        IDC_EVENT_LOG = 1000,
        IDC_STRIP = 1045,
        IDC_ADD = 500,
        IDC_EDIT = 501,
        IDC_DELETE = 502,
        IDC_SELECT_ALL = 1046,
        IDC_DELETE_LIST = 1040,
        IDC_RESET_IMAGE = 503,
        IDC_CLOSE = 504,
    };

    CHollinManagerDialog(ui::HWND host, const std::u16string& languageFile);
    ~CHollinManagerDialog() override;

    void SetHollinTreeInfo(std::unique_ptr<_tagHollinTreeInfo> tree) { m_tree = std::move(tree); }
    _tagHollinTreeInfo* GetTree() const { return m_tree.get(); }
    void SetHollinGroupBoxWidth(int width);
    int IsHollinSite(int site) const;
    int IsHollinSite(int site, int* group, int* position) const;

    ui::BOOL OnInitDialog() override;
    void OnOK() override;
    ui::BOOL PreTranslateMessage(ui::MSG* msg) override;
    void OnUpdateCmdUI(ui::CCmdUI* cmdUI) override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

    // Events; each takes and frees the record. 0.
    ui::LRESULT OnAlarmIn(S_HOLLIN_EVENT* event);
    ui::LRESULT OnEventMotion(S_HOLLIN_EVENT* event);
    ui::LRESULT OnVideoLoss(S_HOLLIN_EVENT* event);
    // Motion or video loss: a row and a blink for each channel whose bit is set.
    uint32_t LogChannelEvent(S_HOLLIN_EVENT* event, int kind, int* site);
    void OnTimer(ui::UINT_PTR id);
    void OnViewUpdate(int camera, int state);
    void OnLogRowClick(int row);
    void OnSelectAll();
    void OnDeleteList();
    void OnDivision(ui::UINT command);
    void OnCanvasDoubleClick(ui::POINT screen);
    void OnCanvasPress(ui::POINT screen);
    void OnMapDrop(ui::POINT screen);
    void OnDeleteHollinMulitLayout(int canvas);
    void OnAddHollinLayout();
    void OnEditHollinLayout();
    void OnDeleteHollinLayout();
    void OnSettings();
    void CloseWindow();
    int DrawImage(const uint8_t* pixels, int width, int height, const win::SYSTEMTIME& time, const QString& name);
    void OnResetImageList();

    // IHollinConfigHost
    void AddLoadedMap(S_HOLLIN_INFO& map, int position) override;
    void AttachLayoutToMultiView(int canvas, int position) override;
    void ApplyLoadedLayout(uint32_t division, int selectedCanvas) override;
    // IDrawingViewOwner
    void OnCanvasRightButton(CDrawingView& view) override;
    void OnCanvasScrolled(CDrawingView& view) override;

    // The view, for the host program and tests.
    const HollinViewState& View() const { return m_view; }
    CDrawingView& Canvas(int index) { return *m_canvases[static_cast<size_t>(index)]; }
    HollinMapList& Maps() { return m_maps; }
    CHollinSettings& Settings() { return m_settings; }
    CZRODrawLBox& MapList() { return m_mapList; }
    ui::CListCtrl& EventLog() { return m_log; }
    CHollinLivePanel& LivePanel() { return m_live; }
    ui::CListCtrl& Strip() { return m_strip; }
    int GetPictureState() const { return m_nPictureState; }
    int GetLiveSite() const { return m_nLiveSite; }
    int GetLiveCamera() const { return m_nLiveCamera; }
    ui::CWnd* GetBlinkWindow() const { return m_pBlinkWnd; }
    int GetBlinkTicks() const { return m_nBlinkTicks; }
    bool IsReady() const { return m_bReady; }
    bool* DragFlag() { return &m_bMapDrag; }
    const std::string& GetSnapshotFolder() const { return m_snapshotFolder; }
    // The shared memory name the live panel reads (before the window is made).
    void SetLiveMemoryName(const std::string& name) { m_liveMemoryName = name; }
    // Lays the window out for its client size.
    void Relayout();

private:
    QString Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) const;
    void MakeControls();
    void SetTexts();
    void MakeEventLog();
    // View
    void CalculateDrwLayout();
    void UpdateDrawingLayout();
    void LoadHollinLayout(int canvas, int position);
    void ClearCanvas(CDrawingView& canvas);
    void RefreshStaticImages(CDrawingView& canvas);
    void DrawStaticImages(CDrawingView& canvas);
    void RecalculateCamreaPos(CDrawingView& canvas);
    int CanvasAt(ui::POINT screen) const;
    bool GetSeletedIconIndex(ui::POINT screen, int* site, int* camera);
    void DisplaySiteChannel(int site, int camera);
    void SelectMapInList(const S_HOLLIN_INFO* map);
    void UpdateToolBar();
    // Events
    void ResetAlarmCamera();
    void SetEvent(int site, int number, int kind);
    CHollinIconStatic* LocateAlarmCamera(CDrawingView& canvas, int site, int number, int kind) const;
    int AddLogRow(int image, int64_t time, const QString& site, const QString& name, const QString& type);
    void RequestLive(int site, int camera);
    // Live picture
    void OpenLiveMemory();
    void CloseLiveMemory();
    void OnDraw();
    QImage FilePicture(const char* name) const;
    void FreeAll();

    ui::HWND m_hHost;
    CConfigFileIO m_language;
    std::unique_ptr<_tagHollinTreeInfo> m_tree;
    HollinMapList m_maps;
    CHollinSettings m_settings;
    CHollinConfigFile m_config;
    CCadBinding m_cad;
    CHollinPictureLoader m_loader;
    HollinViewState m_view;
    std::array<std::unique_ptr<CDrawingView>, kCanvasCount> m_canvases;
    int m_nGroupBoxWidth = -1;
    bool m_bMapDrag = false;
    bool m_bReady = false;
    bool m_bClosed = false;
    int m_nLiveSite = -1;
    int m_nLiveCamera = -1;
    int m_nPictureState = 0;
    ui::CWnd* m_pBlinkWnd = nullptr;
    int m_nBlinkTicks = 0;
    std::string m_liveMemoryName;
    win::HANDLE m_hLiveMemory = nullptr;
    const uint8_t* m_pLiveView = nullptr;
    size_t m_nLiveSize = 0;
    std::string m_snapshotFolder;
    std::vector<uint8_t> m_pictureBuffer;
    CSnapshotRing m_ring;
    QSize m_stripPicture;

    ui::CToolBar m_toolbar;
    ui::CButton m_listGroup;
    CZRODrawLBox m_mapList;
    ui::CButton m_viewGroup;
    ui::CStatic m_area;
    CHollinLivePanel m_live;
    ui::CListCtrl m_log;
    ui::CImageList m_logImages;
    ui::CListCtrl m_strip;
    ui::CImageList m_stripImages;
    ui::CButton m_add, m_edit, m_delete, m_selectAll, m_deleteList, m_resetImage, m_close;
};

}  // namespace hollin
