/*
 * Runs the dialog that adds or edits an e-map: the user picks a picture, drags cameras and sensors
 * from the site tree onto it, zooms, and confirms. All work is done on `m_working`, a copy of the
 * edited map, while trackers hold the icon windows on the canvas. An icon comes either from that
 * copy or from a tree record, and `m_editorIcons` lists those in use. OnOK turns tracker positions
 * back into stored ones and fills `m_working`; OnCancel discards it. Picture loading, the map list
 * and the saved canvas size must be set before the dialog opens.
 */
#include "libs/hollin/hollin_generator.h"

#include "libs/hollin/hollin_art.h"
#include "libs/hollin/hollin_picture_loader.h"
#include "libs/hollin/hollin_tree.h"
#include "libs/hollin/hollin_view_layout.h"
#include "imports/yarrik/config_file_io.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/cursor_pos.h"
#include "platform/ui/cursor_shape.h"
#include "platform/ui/modal_service.h"
#include "platform/win/text_codec.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hollin {

namespace {

constexpr int kIcon = CMultiTracker::kIconSize;
constexpr int kCaptionDragHeight = 25;
// The item's text starts this far into its drag image (after the picture).
constexpr int kDragImageTextOffset = 18;
// Client size of dialog 147 (568 x 396 dialog units of Tahoma 8).
constexpr int kWidth = 994;
constexpr int kHeight = 644;
// New icon positions are client pixels of this canvas, 680 by 510 on the outside. OnOK stores the
// client size with the map, so that other canvases can scale the positions.
const ui::RECT kCanvasRect{24, 34, 24 + 680, 34 + 510};

QString Utf8Name(const char* text, size_t size) {
    // The name may fill its array without a NUL, so strnlen bounds the search by the array size.
    return QString::fromUtf8(text, static_cast<qsizetype>(strnlen(text, size)));
}
QString AnsiName(const char* text, size_t size) {
    return QString::fromStdU16String(win::AnsiToUtf16(std::string_view(text, strnlen(text, size))));
}

}  // namespace

// A given map means editing, none means adding; `imageKind` counts only when editing. Without a
// map the working copy starts empty.
CHollinGenerator::CHollinGenerator(int imageKind, ui::CWnd* parent, const S_HOLLIN_INFO* edited,
                                   CConfigFileIO* language)
    : ui::CDialog(IDD, parent),
      m_nMode(edited ? HOLLIN_GENERATOR_EDIT : HOLLIN_GENERATOR_ADD),
      m_nImageKind(edited ? imageKind : HOLLIN_IMAGE_NONE),
      m_pLanguage(language),
      m_working(std::make_unique<S_HOLLIN_INFO>()),
      m_canvas(HOLLIN_OWNER_EDITOR, -1, this, language) {
    SetInitialSize(kWidth, kHeight);
    SetDefID(0);
    if (edited) {
        m_working->strName = edited->strName;
        m_working->strPath = edited->strPath;
        m_working->strType = edited->strType;
        for (const auto& icon : edited->icons) {
            // Icons that are neither flagged as placed nor shown in a window are left out of the
            // copy.
            if (!icon->dwPlaced && !icon->pWnd) continue;
            auto copy = std::make_unique<S_HOLLIN_ICON>(*icon);
            // The window belongs to the icon of the other map. The copy gets its own in AddIcon.
            copy->pWnd = nullptr;
            copy->fZoom = 1.0f;
            m_working->icons.push_back(std::move(copy));
        }
    }
}

CHollinGenerator::~CHollinGenerator() {
    EndDrag(false);  // no drag image is left on the screen
    // The canvas draws through this pointer, so it is cleared before the window and the tracker
    // go.
    m_canvas.SetTracker(nullptr);
    DestroyWindow();
}

// The canvas size to which the edited icons' positions refer. PlaceEditedIcons needs it in
// OnInitDialog, so it has to be set before then.
void CHollinGenerator::SetSavedCanvasSize(uint32_t width, uint32_t height) {
    m_savedWidth = width;
    m_savedHeight = height;
}

// Neither pointer is owned. Both are used when OK is pressed, so they must stay valid until the
// dialog ends.
void CHollinGenerator::SetExistingMaps(const HollinMapList* maps, const S_HOLLIN_INFO* self) {
    m_pMaps = maps;
    m_pSelf = self;
}

// Without a language file the built-in text is used, so the dialog works without translations.
QString CHollinGenerator::Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) const {
    if (!m_pLanguage) return QString::fromUtf16(defaultText);
    return QString::fromStdU16String(m_pLanguage->IniFileReadStringEx(section, key, defaultText));
}

void CHollinGenerator::Message(const char16_t* key, const char16_t* defaultText, bool captioned) {
    const QString caption = captioned ? Text(u"HOLLIN", u"ID_HOLLIN_HOLLIN", u"E-Map") : QString();
    ui::MessageBox(this, Text(u"MESSAGE", key, defaultText), caption, ui::MB_OK);
}

void CHollinGenerator::MakeControls() {
    using namespace ui;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_mapGroup.Create(QString(), child, RECT{12, 12, 716, 556}, this, IDC_MAP_GROUP);
    m_canvas.Create(WS_VISIBLE | SS_NOTIFY, kCanvasRect, this, IDC_CANVAS);
    // Connects the icons to the canvas; its paint code draws nothing for trackers until this is
    // set.
    m_canvas.SetTracker(&m_tracker);
    m_nameLabel.Create(QString(), child, RECT{730, 20, 980, 38}, this, IDC_NAME_LABEL);
    m_name.Create(child | WS_TABSTOP | ES_AUTOHSCROLL, RECT{730, 40, 980, 62}, this, IDC_NAME);
    m_pathLabel.Create(QString(), child, RECT{730, 70, 980, 88}, this, IDC_PATH_LABEL);
    m_path.Create(child | ES_READONLY | ES_AUTOHSCROLL, RECT{730, 90, 944, 112}, this, IDC_PATH);
    m_browse.Create(QStringLiteral("..."), child | WS_TABSTOP, RECT{948, 90, 980, 112}, this, IDC_BROWSE);
    m_cameraGroup.Create(QString(), child, RECT{724, 122, 986, 556}, this, IDC_CAMERA_GROUP);
    m_tree.Create(child | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                  RECT{732, 142, 978, 548}, this, IDC_TREE);
    m_ok.Create(QString(), child | WS_TABSTOP, RECT{kWidth - 240, kHeight - 40, kWidth - 130, kHeight - 16}, this,
                IDC_GENERATOR_OK);
    m_close.Create(QString(), child | WS_TABSTOP, RECT{kWidth - 122, kHeight - 40, kWidth - 12, kHeight - 16}, this,
                   IDCANCEL);
}

// The order matters: the controls must exist before they get texts, and edited icons must have
// their windows before FillTree, which copies those window pointers into the tree records.
ui::BOOL CHollinGenerator::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    MakeControls();
    SetWindowText(m_nMode == HOLLIN_GENERATOR_ADD ? Text(u"HOLLIN", u"ID_HOLLIN_HOLLIN_ADD", u"E-Map Add")
                                                  : Text(u"HOLLIN", u"ID_HOLLIN_HOLLIN_EDIT", u"E-Map Edit"));
    m_mapGroup.SetWindowText(Text(u"HOLLIN", u"ID_HOLLIN_MAP", u"Map"));
    m_nameLabel.SetWindowText(Text(u"HOLLIN", u"ID_HOLLIN_NAME", u"E-Map Name"));
    m_pathLabel.SetWindowText(Text(u"HOLLIN", u"ID_HOLLIN_PATH", u"E-Map Path"));
    m_cameraGroup.SetWindowText(Text(u"HOLLIN", u"ID_HOLLIN_CAMERA_VIEW", u"Camera View"));
    m_ok.SetWindowText(Text(u"HOLLIN", u"ID_HOLLIN_OK", u"OK"));
    m_close.SetWindowText(Text(u"HOLLIN", u"ID_HOLLIN_CLOSE", u"Close"));
    m_treeImages.Create(LoadHollinBitmap(IDB_HOLLIN_TREE_IMAGES), 16, 0, ui::RGB(255, 255, 255));
    m_tree.SetImageList(&m_treeImages, ui::TVSIL_NORMAL);
    if (m_nMode == HOLLIN_GENERATOR_EDIT) {
        if (m_pLoader) m_pLoader->LoadByType(m_working->strType, m_working->strPath, m_canvas);
        m_canvas.SetImageKind(m_nImageKind);
        PlaceEditedIcons();
        m_name.SetWindowText(QString::fromStdU16String(m_working->strName));
        m_path.SetWindowText(QString::fromStdU16String(m_working->strPath));
    }
    FillTree();
    m_name.SetLimitText(kMapNameMaxChars);
    return TRUE;
}

// Makes the window for an icon and gives it to a new tracker, which owns it from then on. The icon
// is only referred to, so its owner must keep it as long as the tracker uses it.
CIconTracker* CHollinGenerator::AddIcon(S_HOLLIN_ICON* icon, const ui::RECT& rect) {
    const QString name = QString::fromStdU16String(icon->strName);
    std::unique_ptr<CHollinIconStatic> window;
    if (icon->wKind == HOLLIN_KIND_SENSOR)
        window = std::make_unique<CAlarmInStatic>(static_cast<int>(icon->dwSensor), name);
    else window = std::make_unique<CCameraStatic>(static_cast<int>(icon->dwCamera), name);
    window->Create(ui::WS_VISIBLE | ui::SS_NOTIFY | ui::SS_BITMAP, rect, &m_canvas,
                   3001 + static_cast<ui::UINT>(m_tracker.GetTrackers().size()));
    window->SetToolTip(QString::fromStdU16String(icon->strSite) + QStringLiteral(" : ") + name);
    // Taken before the move in the next statement empties `window`. The pointer is not owning and
    // must be cleared when the tracker is removed.
    icon->pWnd = window.get();
    return m_tracker.Add(std::make_unique<CIconTracker>(std::move(window), rect, icon));
}

// Scales the stored positions from the canvas size they were saved with to this canvas. With a
// saved width of 340 and a client width of 680, x 100 becomes 200; fractions are rounded up.
void CHollinGenerator::PlaceEditedIcons() {
    ui::RECT client{};
    m_canvas.GetClientRect(&client);
    for (auto& icon : m_working->icons) {
        m_editorIcons.push_back(icon.get());
        // Without a saved size there is nothing to scale by, and it would be a division by zero.
        // Such an icon gets no window.
        if (m_savedWidth == 0 || m_savedHeight == 0) continue;
        const int x = static_cast<int>(std::ceil(static_cast<double>(client.right) * icon->nX / m_savedWidth));
        const int y = static_cast<int>(std::ceil(static_cast<double>(client.bottom) * icon->nY / m_savedHeight));
        // The stored position is replaced by the scaled one, because zooming and FinishIcons work
        // in pixels of this canvas.
        icon->nX = x;
        icon->nY = y;
        icon->fZoom = 1.0f;
        AddIcon(icon.get(), ui::RECT{x, y, x + kIcon, y + kIcon});
    }
}

// Builds the tree as group, site, then "Cameras" and "Sensor In" with their entries. Only the
// entries carry item data, a pointer to a record in `m_treeRecords`, and that is how dragging
// tells them from headings.
void CHollinGenerator::FillTree() {
    if (!m_pTree) return;
    auto record = [&](const HOLLIN_SITE_ENTRY& site, const QString& name, uint16_t kind, uint32_t index, int group,
                      uint32_t mapped) {
        auto icon = std::make_unique<S_HOLLIN_ICON>();
        icon->strName = name.toStdU16String();
        icon->strSite = std::u16string(SiteName(site));
        icon->wKind = kind;
        (kind == HOLLIN_KIND_CAMERA ? icon->dwCamera : icon->dwSensor) = index;
        icon->dwSite = static_cast<uint32_t>(site.nSite);
        icon->dwGroup = static_cast<uint32_t>(group);
        icon->byMapped = mapped == 1 ? 1 : 0;
        // An entry already on the canvas of the edited map is recognised by name and site and
        // shares its window pointer, so DropTreeItem refuses a second copy.
        for (const auto& placed : m_working->icons)
            if (placed->strName == icon->strName && placed->strSite == icon->strSite) icon->pWnd = placed->pWnd;
        m_treeRecords.push_back(std::move(icon));
        // The record is held by unique_ptr, so this address stays valid when the vector grows. The
        // records must live as long as the tree items.
        return reinterpret_cast<ui::DWORD_PTR>(m_treeRecords.back().get());
    };
    ui::HTREEITEM groupItem = ui::TVI_ROOT;
    int lastGroup = -1;
    ForEachSite(*m_pTree, [&](HOLLIN_SITE_ENTRY& site, int group) {
        // A heading is made when the group number changes, so sites of one group have to arrive
        // one after another. Sites of a group named "None" stand at the root.
        if (group != lastGroup) {
            lastGroup = group;
            const char16_t* gname = m_pTree->Group[group].szName;
            const std::u16string groupName(gname, std::find(gname, gname + 32, u'\0'));
            groupItem = ui::TVI_ROOT;
            if (groupName != u"None") {
                groupItem = m_tree.InsertItem(QString::fromStdU16String(groupName), ui::TVI_ROOT);
                m_tree.SetItemImage(groupItem, TREE_IMAGE_GROUP, TREE_IMAGE_GROUP);
            }
        }
        const bool open = site.dwShown == 1;
        ui::HTREEITEM siteItem =
            m_tree.InsertItem(QString::fromStdU16String(std::u16string(SiteName(site))), groupItem);
        m_tree.SetItemImage(siteItem, open ? TREE_IMAGE_SITE : TREE_IMAGE_SITE_CLOSED,
                            open ? TREE_IMAGE_SITE : TREE_IMAGE_SITE_CLOSED);
        // A site that is not shown gets its closed picture and no entries, so nothing of it can be
        // dragged.
        if (!open) return true;
        // The counts come with the tree data and are capped before they index the Camera and
        // Sensor arrays.
        const uint32_t cameras = std::min<uint32_t>(site.dwCameraCount, HOLLIN_CAMERAS_USED);
        const uint32_t sensors = std::min<uint32_t>(site.dwSensorCount, HOLLIN_SENSORS_USED);
        if (cameras == 0 && sensors == 0) return true;
        ui::HTREEITEM camerasItem = m_tree.InsertItem(QStringLiteral("Cameras"), siteItem);
        m_tree.SetItemImage(camerasItem, TREE_IMAGE_CAMERAS, TREE_IMAGE_CAMERAS);
        for (uint32_t c = 0; c < cameras; ++c) {
            const HOLLIN_CAMERA_ENTRY& camera = site.Camera[c];
            const QString title = Utf8Name(camera.szTitle, sizeof camera.szTitle);
            ui::HTREEITEM item = m_tree.InsertItem(title, camerasItem);
            m_tree.SetItemImage(item, TREE_IMAGE_CAMERA, TREE_IMAGE_CAMERA);
            m_tree.SetItemData(item,
                               record(site, title, HOLLIN_KIND_CAMERA, c, group, LoadMappedFlag(camera.dwMapped)));
        }
        ui::HTREEITEM sensorsItem = m_tree.InsertItem(QStringLiteral("Sensor In"), siteItem);
        m_tree.SetItemImage(sensorsItem, TREE_IMAGE_SENSORS, TREE_IMAGE_SENSORS);
        for (uint32_t s = 0; s < sensors; ++s) {
            const HOLLIN_SENSOR_ENTRY& sensor = site.Sensor[s];
            const QString name = AnsiName(sensor.szName, sizeof sensor.szName);
            ui::HTREEITEM item = m_tree.InsertItem(name, sensorsItem);
            m_tree.SetItemImage(item, TREE_IMAGE_SENSOR, TREE_IMAGE_SENSOR);
            m_tree.SetItemData(item, record(site, name, HOLLIN_KIND_SENSOR, s, group, LoadMappedFlag(sensor.dwMapped)));
        }
        return true;
    });
}

// Finds the tree item of a camera or sensor by going through its record, since items carry only
// the pointer. Gives null when no record has that name and site, or no item carries the record.
ui::HTREEITEM CHollinGenerator::FindItem(const QString& site, const QString& name) const {
    for (const auto& record : m_treeRecords) {
        if (QString::fromStdU16String(record->strSite) != site || QString::fromStdU16String(record->strName) != name)
            continue;
        // Walk the tree for the item carrying it.
        std::vector<ui::HTREEITEM> stack{m_tree.GetRootItem()};
        // Goes along each row of siblings and stacks their children for later, so no recursion is
        // needed. A null root from an empty tree just ends the inner loop.
        while (!stack.empty()) {
            ui::HTREEITEM item = stack.back();
            stack.pop_back();
            for (; item; item = m_tree.GetNextSiblingItem(item)) {
                if (m_tree.GetItemData(item) == reinterpret_cast<ui::DWORD_PTR>(record.get())) return item;
                if (ui::HTREEITEM child = m_tree.GetChildItem(item)) stack.push_back(child);
            }
        }
    }
    return nullptr;
}

// Sets or clears the mapped flag in the shared site tree, not in the dialog's own records; the
// site is found by the icon's index.
void CHollinGenerator::MarkInTree(const S_HOLLIN_ICON& icon, uint32_t mapped) {
    if (!m_pTree) return;
    if (HOLLIN_SITE_ENTRY* site = FindLastSiteByIndex(*m_pTree, static_cast<int>(icon.dwSite)))
        SetEntryMapped(*site, icon.wKind, icon.wKind == HOLLIN_KIND_CAMERA ? icon.dwCamera : icon.dwSensor, mapped);
}

void CHollinGenerator::BrowsePicture() {
    ui::CFileDialog dialog(
        TRUE, QString(), QString(), ui::OFN_HIDEREADONLY,
        QStringLiteral("All files (*.*)|*.*|Jpg file format (*.jpg)|*.jpg|Bmp file format (*.bmp)|*.bmp|"), this);
    dialog.m_strTitle = QStringLiteral("Open File");
    if (dialog.DoModal() != ui::IDOK) return;
    OnPictureChosen(dialog.GetPathName());
}

// All checks come before the first change, so a refused file leaves the former picture, type and
// name in place.
void CHollinGenerator::OnPictureChosen(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        Message(u"ID_MSG_HOLLIN_INVALIDNAME", u"This is an Invalid File Path.", true);
        return;
    }
    // Lower case lets "PLAN.JPG" pass. Only the last suffix counts, and "jpeg" is refused.
    const QString ext = info.suffix().toLower();
    if (ext != "bmp" && ext != "jpg") {
        Message(u"ID_MSG_HOLLIN_UNSUPPORT", u"This file is not supported.", true);
        return;
    }
    // The file name may become the map's name below, so it has to keep to the same limit.
    if (info.fileName().size() > kMapNameMaxChars) {
        Message(u"ID_MSG_HOLLIN_OUTOFLENTH", u"The length of the file is too long.", true);
        return;
    }
    m_working->strType = ext.toStdU16String();
    const std::u16string full = path.toStdU16String();
    if (m_pLoader) m_pLoader->LoadByType(m_working->strType, full, m_canvas);
    m_nImageKind = ext == "bmp" ? HOLLIN_IMAGE_BITMAP : HOLLIN_IMAGE_JPEG;
    m_canvas.SetImageKind(m_nImageKind);
    // The file's name names the map until the user names it: a name the
    // user typed stays.
    const QString typed = m_name.GetWindowText().trimmed();
    if (typed.isEmpty() || typed == m_strPictureName) {
        m_name.SetWindowText(info.fileName());
        m_strPictureName = info.fileName();
    }
    m_path.SetWindowText(path);
    m_canvas.Invalidate();
}

// Places the dragged entry on the canvas and returns whether it did. The record of the tree itself
// becomes the icon, so it stays owned by `m_treeRecords`, unlike the icons copied from an edited
// map.
bool CHollinGenerator::DropTreeItem(ui::HTREEITEM item, ui::POINT screen) {
    // Headings have no item data and give a null record here.
    auto* record = item ? reinterpret_cast<S_HOLLIN_ICON*>(m_tree.GetItemData(item)) : nullptr;
    if (!record || !m_canvas.HasPicture()) return false;
    ui::POINT point = screen;
    m_canvas.ScreenToClient(&point);
    ui::RECT client{};
    m_canvas.GetClientRect(&client);
    if (point.x < 0 || point.y < 0 || point.x >= client.right || point.y >= client.bottom) return false;
    // Mapped may also mean placed on another map, as the flag comes from the site tree. An entry
    // on this canvas without that flag is caught by its window pointer below.
    if (record->byMapped) {
        Message(u"ID_MSG_MAPPEDALREADY", u"This one is already mapped.", false);
        return false;
    }
    if (record->pWnd) return false;
    int image = 0, selected = 0;
    // The item's picture decides the kind, so the tree images set in FillTree are more than
    // decoration.
    m_tree.GetItemImage(item, image, selected);
    if (image == TREE_IMAGE_CAMERA) record->wKind = HOLLIN_KIND_CAMERA;
    else if (image == TREE_IMAGE_SENSOR || image == TREE_IMAGE_SENSOR_ALT) record->wKind = HOLLIN_KIND_SENSOR;
    else return false;
    const ui::POINT origin = EditorDropOrigin(point.x, point.y, client.right, client.bottom);
    record->fZoom = m_canvas.GetZoom();
    // On a CAD drawing the position is left for FinishIcons, which reads it from the tracker.
    if (m_nImageKind != HOLLIN_IMAGE_CAD) {
        record->nX = origin.x;
        record->nY = origin.y;
    }
    record->dX = record->nX;
    record->dY = record->nY;
    CIconTracker* tracker = AddIcon(record, ui::RECT{origin.x, origin.y, origin.x + kIcon, origin.y + kIcon});
    // The position was taken in zoomed pixels, so FinishIcons must convert it even if the icon is
    // never moved.
    tracker->m_bPlacedZoomed = m_canvas.GetZoom() != 1.0f;
    record->byOwned = 1;
    record->byMapped = 1;
    m_editorIcons.push_back(record);
    // Takes effect in the site tree at once, not first on OK.
    MarkInTree(*record, 1);
    m_tracker.ClearSelection();
    m_canvas.Invalidate();
    return true;
}

// Works each rectangle out anew from the stored position, zoom and scroll rather than from the
// current rectangle, so rounding does not add up over many wheel steps. The icons keep their size
// at any zoom.
void CHollinGenerator::PlaceIconsForZoom() {
    ui::RECT client{};
    m_canvas.GetClientRect(&client);
    for (const auto& t : m_tracker.GetTrackers()) {
        const S_HOLLIN_ICON* icon = t->GetIcon();
        if (!icon) continue;
        const ui::POINT p =
            ZoomedIconOrigin(icon->nX, icon->nY, m_canvas.GetZoom(), m_canvas.GetScrollX(), m_canvas.GetScrollY(),
                             m_canvas.GetPictureWidth(), m_canvas.GetPictureHeight(), client.right, client.bottom);
        t->SetRect(ui::RECT{p.x, p.y, p.x + kIcon, p.y + kIcon});
    }
    m_canvas.Invalidate();
}

// Steps the zoom by 0.1 between 1.0 and 3.5, then moves the icons to match.
void CHollinGenerator::WheelZoom(bool forward) {
    float zoom = m_canvas.GetZoom();
    if (forward) {
        // Repeated float steps miss round values slightly. The margin of half a step keeps a zoom
        // of 3.4999 from going on to 3.6.
        if (zoom < 3.5f - 0.05f) zoom += 0.1f;
    } else if (zoom > 1.0f + 0.05f) {
        zoom -= 0.1f;
        // A smaller zoom shows more of the picture, so an old offset could reach past its edge:
        // 800 pixels at zoom 2 scrolled to 400 fit exactly, but at 1.9 the view needs 421.
        m_canvas.SetScroll(0, 0);
    }
    // Snaps to exactly 1, because DropTreeItem compares the zoom with 1.0f.
    if (std::fabs(zoom - 1.0f) < 0.05f) zoom = 1.0f;
    m_canvas.SetZoom(zoom);
    PlaceIconsForZoom();
}

void CHollinGenerator::OnCanvasScrolled(CDrawingView&) { PlaceIconsForZoom(); }

// Shows the selected icons' entries in the tree. The highlight is one drop target, so with several
// icons selected the last one found has it.
void CHollinGenerator::OnCanvasSelection(CDrawingView&) {
    for (CIconTracker* t : m_tracker.GetSelection())
        if (t->GetIcon())
            if (ui::HTREEITEM item = FindItem(QString::fromStdU16String(t->GetIcon()->strSite),
                                              QString::fromStdU16String(t->GetIcon()->strName)))
                m_tree.SelectDropTarget(item);
}

// Takes the selected icons off the canvas and frees their cameras and sensors to be placed again,
// both in the tree records and in the site tree.
void CHollinGenerator::DeleteSelectedIcons() {
    // A copy, since removing trackers in the loop changes the selection.
    const std::vector<CIconTracker*> selected = m_tracker.GetSelection();
    for (CIconTracker* t : selected) {
        S_HOLLIN_ICON* icon = t->GetIcon();
        if (icon) {
            m_editorIcons.erase(std::remove(m_editorIcons.begin(), m_editorIcons.end(), icon), m_editorIcons.end());
            // The tree record of this very camera or sensor (same name and site).
            for (auto& record : m_treeRecords)
                if (record->strName == icon->strName && record->strSite == icon->strSite) {
                    // With these cleared, DropTreeItem accepts the entry again. For an icon copied
                    // from an edited map this record is a separate object, so the icon's own
                    // window pointer is cleared below as well.
                    record->pWnd = nullptr;
                    record->byOwned = 0;
                    record->byMapped = 0;
                    break;
                }
            icon->pWnd = nullptr;
            MarkInTree(*icon, 0);
        }
        // Comes last, as the tracker owns the icon window; `t` must not be used after it.
        m_tracker.Remove(t);
    }
    m_canvas.Invalidate();
}

// Compares without regard to case, so "Lobby" and "LOBBY" collide. The map being edited is left
// out and can keep its name. Without a list no name counts as taken.
bool CHollinGenerator::CheckDuplicateHollin(const std::u16string& name) const {
    if (!m_pMaps) return false;
    const QString wanted = QString::fromStdU16String(name);
    for (const auto& map : *m_pMaps)
        if (map.get() != m_pSelf && QString::fromStdU16String(map->strName).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Rebuilds the icon list of `m_working` from the trackers, with positions in unzoomed canvas
// pixels. An icon without a tracker is not carried over.
void CHollinGenerator::FinishIcons() {
    ui::RECT client{};
    m_canvas.GetClientRect(&client);
    std::vector<std::unique_ptr<S_HOLLIN_ICON>> icons;
    for (const auto& t : m_tracker.GetTrackers()) {
        S_HOLLIN_ICON* icon = t->GetIcon();
        // Trackers whose icon is not in use by this editor are passed over.
        if (!icon || std::find(m_editorIcons.begin(), m_editorIcons.end(), icon) == m_editorIcons.end()) continue;
        const ui::RECT& r = t->GetRect();
        if (m_nImageKind == HOLLIN_IMAGE_CAD) {
            icon->nX = r.left;
            icon->nY = r.top;
        } else {
            // Only icons moved, or dropped while zoomed, are converted back from the screen. The
            // others keep their stored position exactly, with no rounding from a trip through the
            // zoom.
            if (t->m_bMoved || t->m_bPlacedZoomed) {
                const float z = m_canvas.GetZoom();
                icon->nX = StoredFromZoomed(r.left, z, m_canvas.GetScrollX(), m_canvas.GetPictureWidth(), client.right);
                icon->nY =
                    StoredFromZoomed(r.top, z, m_canvas.GetScrollY(), m_canvas.GetPictureHeight(), client.bottom);
            }
            icon->dX = icon->nX;
            icon->dY = icon->nY;
        }
        // The icon may belong to the tree records or to the list replaced below, so the result
        // needs copies of its own, without a window.
        auto copy = std::make_unique<S_HOLLIN_ICON>(*icon);
        copy->pWnd = nullptr;
        copy->dwPlaced = 1;
        copy->byOwned = 1;
        copy->byMapped = 1;
        icons.push_back(std::move(copy));
    }
    // Ends the icons copied from the edited map. Trackers and `m_editorIcons` may still point at
    // them, so those pointers must not be read from here on.
    m_working->icons = std::move(icons);
}

// Validates name, duplicate and picture in turn; a failed check shows its message and leaves the
// dialog open with `m_working` unchanged. The positions must be read before the trackers are
// removed.
void CHollinGenerator::OnOK() {
    const QString name = m_name.GetWindowText().trimmed();
    if (name.isEmpty()) {
        Message(u"ID_MSG_HOLLIN_NONAME", u"Input the file name.", false);
        m_name.SetWindowText(QString());
        m_name.SetFocus();
        return;
    }
    if (CheckDuplicateHollin(name.toStdU16String())) {
        Message(u"ID_MSG_HOLLIN_DUPLICATENAME", u"Same file name already exist.", false);
        m_name.SetFocus();
        m_name.SetWindowText(QString());
        return;
    }
    if (m_nImageKind == HOLLIN_IMAGE_NONE) {
        Message(u"ID_MSG_ADDLAYOUTIMAGE", u"Please add a layout image.", false);
        return;
    }
    m_working->strName = name.toStdU16String();
    m_working->strPath = m_path.GetWindowText().toStdU16String();
    FinishIcons();
    ui::RECT client{};
    m_canvas.GetClientRect(&client);
    m_measuredWidth = static_cast<uint32_t>(client.right);
    m_measuredHeight = static_cast<uint32_t>(client.bottom);
    // The icon positions refer to this size, and the next edit scales from it.
    m_working->dwCanvasWidth = m_measuredWidth;
    m_working->dwCanvasHeight = m_measuredHeight;
    while (!m_tracker.GetTrackers().empty()) m_tracker.Remove(m_tracker.GetTrackers().back().get());
    EndDialog(ui::IDOK);
}

void CHollinGenerator::OnCancel() {
    while (!m_tracker.GetTrackers().empty()) m_tracker.Remove(m_tracker.GetTrackers().back().get());
    // The working map is gone afterwards, so nothing may use `m_working` once the dialog is
    // cancelled.
    m_working.reset();
    EndDialog(ui::IDCANCEL);
}

// Starts dragging a tree entry. The mouse is captured by the dialog, whose WindowProc then moves
// the image and ends the drag.
void CHollinGenerator::BeginDrag(ui::HTREEITEM item, ui::POINT treePoint) {
    m_dragItem = item;
    m_tree.SelectItem(m_dragItem);
    m_bDragging = true;
    // The item's picture and text follow the cursor, held where it was taken.
    m_dragImage.reset(m_tree.CreateDragImage(item));
    ui::RECT label{};
    if (m_dragImage && m_tree.GetItemRect(item, &label, TRUE)) {
        // The hot spot is the click relative to the label, shifted past the item picture. A click
        // at 70, 105 on a label at 60, 100 gives 28, 5.
        m_dragImage->BeginDrag(0, ui::POINT{treePoint.x - label.left + kDragImageTextOffset, treePoint.y - label.top});
        ui::POINT screen = treePoint;
        m_tree.ClientToScreen(&screen);
        ui::CImageList::DragEnter(nullptr, screen);
    }
    // Without the capture, a button released outside the dialog would not end the drag.
    SetCapture();
    ui::SetWindowCursor(this, ui::IDC_HAND);
}

// Ends a drag, with or without placing the entry. Without a running drag it does nothing, so the
// destructor can call it at any time.
void CHollinGenerator::EndDrag(bool drop) {
    if (!m_bDragging) return;
    // Cleared first, so a nested call during the clean-up returns at once.
    m_bDragging = false;
    if (m_dragImage) {
        ui::CImageList::DragLeave(nullptr);
        ui::CImageList::EndDrag();
        m_dragImage.reset();
    }
    if (GetCapture() == this) ReleaseCapture();
    ui::SetWindowCursor(this, ui::IDC_ARROW);
    // The drag image and capture are gone by now, because DropTreeItem may open a message box that
    // needs the mouse.
    if (!drop) return;
    ui::POINT cursor{};
    ui::GetCursorPos(&cursor);
    DropTreeItem(m_dragItem, cursor);
}

// Blanks Enter and Escape before the base class sees them, so neither key closes the dialog and
// loses the work.
ui::BOOL CHollinGenerator::PreTranslateMessage(ui::MSG* msg) {
    if (msg->message == ui::WM_KEYDOWN && (msg->wParam == ui::VK_RETURN || msg->wParam == ui::VK_ESCAPE))
        msg->wParam = 0;
    return ui::CDialog::PreTranslateMessage(msg);
}

// Routes commands, tree notifications and mouse input. Dragging an entry and moving the dialog are
// separate states that both hold the mouse capture; the entry drag is tested first.
ui::LRESULT CHollinGenerator::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
    case ui::WM_COMMAND:
        if (ui::HIWORD(wParam) == ui::BN_CLICKED || ui::HIWORD(wParam) == 0) {
            switch (ui::LOWORD(wParam)) {
            case IDC_BROWSE: BrowsePicture(); return 0;
            case IDC_GENERATOR_OK: OnOK(); return 0;
            case ui::IDCANCEL: OnCancel(); return 0;
            case ID_HOLLIN_DELETE_ICON: DeleteSelectedIcons(); return 0;
            case ui::IDOK: return 0;  // Enter does not end the dialog
            default: break;
            }
        }
        break;
    case ui::WM_NOTIFY: {
        const auto* header = reinterpret_cast<const ui::NMHDR*>(lParam);
        if (header && header->idFrom == IDC_TREE) {
            const auto* tree = reinterpret_cast<const ui::NMTREEVIEW*>(lParam);
            // Items without data are headings and start no drag.
            if (header->code == ui::TVN_BEGINDRAG && tree->itemNew.hItem && m_tree.GetItemData(tree->itemNew.hItem)) {
                BeginDrag(tree->itemNew.hItem, tree->ptDrag);
                return 0;
            }
            // The drop highlight follows the selection, so a mark set by OnCanvasSelection does
            // not stay on another item.
            if (header->code == ui::TVN_SELCHANGED) m_tree.SelectDropTarget(m_tree.GetSelectedItem());
        }
        break;
    }
    case ui::WM_LBUTTONUP:
        if (m_bDragging) {
            EndDrag(true);
            return 0;
        }
        if (m_bMovingDialog) {
            m_bMovingDialog = false;
            if (GetCapture() == this) ReleaseCapture();
            return 0;
        }
        break;
    case ui::WM_LBUTTONDOWN:
        // The top strip moves the dialog as its caption would.
        if (ui::GET_Y_LPARAM(lParam) < kCaptionDragHeight) {
            m_bMovingDialog = true;
            ui::GetCursorPos(&m_moveStart);
            SetCapture();
            return 0;
        }
        break;
    case ui::WM_MOUSEMOVE:
        if (m_bDragging) {
            ui::POINT screen{ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam)};
            ClientToScreen(&screen);
            // A drag image that cannot follow ends the drag.
            if (m_dragImage && !ui::CImageList::DragMove(screen)) EndDrag(false);
            return 0;
        }
        if (m_bMovingDialog) {
            ui::POINT now{};
            ui::GetCursorPos(&now);
            ui::RECT r{};
            GetWindowRect(&r);
            // The distance is measured in screen coordinates, as client coordinates would shift
            // along with the dialog. The start point then moves on, so each message adds only its
            // own step.
            MoveWindow(r.left + now.x - m_moveStart.x, r.top + now.y - m_moveStart.y, r.right - r.left,
                       r.bottom - r.top);
            m_moveStart = now;
            return 0;
        }
        break;
    case ui::WM_MOUSEWHEEL:
        // The wheel distance is signed: a high word of 0xFF88 is -120 only after the cast to
        // short. CAD drawings do not zoom here, yet the message still counts as handled.
        if (m_nImageKind != HOLLIN_IMAGE_CAD) WheelZoom(static_cast<short>(ui::HIWORD(wParam)) > 0);
        return 0;
    case ui::WM_PAINT: m_canvas.Invalidate(); break;
    default: break;
    }
    return ui::CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace hollin
