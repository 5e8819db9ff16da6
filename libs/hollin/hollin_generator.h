#pragma once
// CHollinGenerator: "E-Map Add" / "E-Map Edit" (dialog 147), the map
// editor. The user chooses the map picture, names the map and drags the
// cameras and sensors of the connected sites from the tree onto the
// picture; icons are selected, moved and deleted on the canvas, and the
// wheel zooms the picture. OK hands the finished map to the caller. The
// site tree's mapped flags are set and cleared as icons come and go; the
// caller puts them back when it does not keep the map.
#include "libs/hollin/drawing_view.h"
#include "libs/hollin/hollin_map.h"
#include "libs/hollin/hollin_tree_info.h"
#include "libs/hollin/multi_tracker.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/image_list.h"
#include "platform/ui/static_ctrl.h"
#include "platform/ui/tree_ctrl.h"

#include <memory>
#include <vector>

class CConfigFileIO;

namespace hollin {

class CHollinPictureLoader;

constexpr int HOLLIN_GENERATOR_ADD = 0;
constexpr int HOLLIN_GENERATOR_EDIT = 1;

// Images of the editor's tree (bitmap 157, 16 x 16 cells).
enum HollinTreeImage : int {
    TREE_IMAGE_GROUP = 1,
    TREE_IMAGE_SITE_CLOSED = 2,
    TREE_IMAGE_SITE = 3,
    TREE_IMAGE_CAMERAS = 4,
    TREE_IMAGE_CAMERA = 5,
    TREE_IMAGE_SENSOR = 19,
    TREE_IMAGE_SENSOR_ALT = 20,
    TREE_IMAGE_SENSORS = 21,
};
constexpr ui::UINT IDB_HOLLIN_TREE_IMAGES = 157;
constexpr int kMapNameMaxChars = 24;

class CHollinGenerator : public ui::CDialog, public IDrawingViewOwner {
public:
    enum : ui::UINT {
        IDD = 147,
        IDC_MAP_GROUP = 1014,
        IDC_CANVAS = 1056,
        IDC_NAME_LABEL = 1009,
        IDC_NAME = 1005,
        IDC_PATH_LABEL = 1008,
        IDC_PATH = 1001,
        IDC_BROWSE = 1055,
        IDC_CAMERA_GROUP = 1015,
        IDC_TREE = 1054,
        IDC_GENERATOR_OK = 5002,
    };

    // `edited` is the map of an Edit (null for Add); `language` may be null.
    CHollinGenerator(int imageKind, ui::CWnd* parent, const S_HOLLIN_INFO* edited, CConfigFileIO* language);
    ~CHollinGenerator() override;

    void SetSavedCanvasSize(uint32_t width, uint32_t height);
    void SetTreeInfo(_tagHollinTreeInfo* tree) { m_pTree = tree; }
    void SetPictureLoader(CHollinPictureLoader* loader) { m_pLoader = loader; }
    // The maps a new name must differ from (the edited one excepted).
    void SetExistingMaps(const HollinMapList* maps, const S_HOLLIN_INFO* self);

    // After IDOK: the finished map (its canvas size the one measured).
    std::unique_ptr<S_HOLLIN_INFO> TakeMap() { return std::move(m_working); }
    uint32_t GetMeasuredWidth() const { return m_measuredWidth; }
    uint32_t GetMeasuredHeight() const { return m_measuredHeight; }

    ui::BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    ui::BOOL PreTranslateMessage(ui::MSG* msg) override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

    // The file the open-file dialog gave: checked, then shown.
    void OnPictureChosen(const QString& path);
    // A tree item released at `screen`; true when an icon was placed.
    bool DropTreeItem(ui::HTREEITEM item, ui::POINT screen);
    // One wheel step forward (true) or back.
    void WheelZoom(bool forward);
    void DeleteSelectedIcons();

    CDrawingView& Canvas() { return m_canvas; }
    ui::CTreeCtrl& Tree() { return m_tree; }
    CMultiTracker& Tracker() { return m_tracker; }
    ui::CEdit& NameEdit() { return m_name; }
    int GetImageKind() const { return m_nImageKind; }
    // The tree item of a camera or sensor by its text under a site's
    // text; null when there is none.
    ui::HTREEITEM FindItem(const QString& site, const QString& name) const;

    void OnCanvasScrolled(CDrawingView& view) override;
    void OnCanvasSelection(CDrawingView& view) override;

private:
    QString Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) const;
    void Message(const char16_t* key, const char16_t* defaultText, bool captioned);
    void MakeControls();
    void FillTree();
    void PlaceEditedIcons();
    CIconTracker* AddIcon(S_HOLLIN_ICON* icon, const ui::RECT& rect);
    void PlaceIconsForZoom();
    void MarkInTree(const S_HOLLIN_ICON& icon, uint32_t mapped);
    bool CheckDuplicateHollin(const std::u16string& name) const;
    void BrowsePicture();
    void FinishIcons();
    void BeginDrag(ui::HTREEITEM item, ui::POINT treePoint);
    void EndDrag(bool drop);

    int m_nMode;
    int m_nImageKind;
    CConfigFileIO* m_pLanguage;
    std::unique_ptr<S_HOLLIN_INFO> m_working;
    std::vector<S_HOLLIN_ICON*> m_editorIcons;
    std::vector<std::unique_ptr<S_HOLLIN_ICON>> m_treeRecords;
    _tagHollinTreeInfo* m_pTree = nullptr;
    CHollinPictureLoader* m_pLoader = nullptr;
    const HollinMapList* m_pMaps = nullptr;
    const S_HOLLIN_INFO* m_pSelf = nullptr;
    uint32_t m_savedWidth = 0;
    uint32_t m_savedHeight = 0;
    uint32_t m_measuredWidth = 0;
    uint32_t m_measuredHeight = 0;
    ui::HTREEITEM m_dragItem = nullptr;
    bool m_bDragging = false;
    std::unique_ptr<ui::CImageList> m_dragImage;
    bool m_bMovingDialog = false;
    QString m_strPictureName;  // the name the last chosen picture gave the map
    ui::POINT m_moveStart{};

    ui::CStatic m_mapGroup;
    CDrawingView m_canvas;
    ui::CStatic m_nameLabel;
    ui::CEdit m_name;
    ui::CStatic m_pathLabel;
    ui::CEdit m_path;
    ui::CButton m_browse;
    ui::CStatic m_cameraGroup;
    ui::CTreeCtrl m_tree;
    ui::CImageList m_treeImages;
    ui::CButton m_ok;
    ui::CButton m_close;
    CMultiTracker m_tracker;
};

}  // namespace hollin
