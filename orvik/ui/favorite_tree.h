#pragma once
// CDVRFavorite: the favourites tab's tree: one root item with a child per
// favourite in the store's order. Selecting a favourite calls it up; the
// context menu (135) adds one from the current layout, renames or deletes
// one, through the name dialog and the favourites store.
#include "orvik/core/favorite_store.h"
#include "orvik/core/language_text.h"
#include "platform/ui/image_list.h"
#include "platform/ui/tree_ctrl.h"

#include <array>

namespace orvik {

class CDVRFavorite : public ui::CTreeCtrl {
public:
    enum : win::UINT {
        IDM_FAVORITE = 135,
        ID_ADD_FAVORITE = 40051,
        ID_EDIT_FAVORITE = 40052,
        ID_DELETE_FAVORITE = 40053
    };
    static constexpr win::UINT kImagesBitmap = 157;
    static constexpr int kRootImage = 18;
    static constexpr int kFavoriteImage = 16;

    // What each item carries.
    struct ItemData {
        uint8_t kind;  // 0 root, 1 favourite
        uint8_t isFavorite;
        int32_t index;
    };

    CDVRFavorite(CFavoriteStore& store, CLanguageText& text) : m_store(store), m_text(text) {}

    // The images (bitmap 157 of the working folder), then Fill.
    void InitImageList();
    void Fill();
    void InsertFavoriteItem(int index);
    void Rebuild();
    const ItemData* GetSelectedData() const;
    ui::HTREEITEM FindFavoriteItem(int index) const;
    void SelectFavorite(int index);
    void SelectSavedItem();
    void DeleteSelectedItem();
    ui::HTREEITEM GetRootHandle() const { return m_hRoot; }

    void OnAddFavorite();
    void OnEditFavorite();
    void OnDeleteFavorite();
    // Called after a favourite was called up (the display window repaints).
    std::function<void()> onCalledUp;

    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    ui::BOOL OnChildNotify(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;

private:
    QString Text(const char16_t* section, const char16_t* key, const char16_t* defaultText);
    void ShowMenu(ui::POINT client);
    void Message(const char16_t* key, const char16_t* defaultText);

    CFavoriteStore& m_store;
    CLanguageText& m_text;
    ui::HTREEITEM m_hRoot = nullptr;
    std::array<ui::HTREEITEM, CFavoriteStore::kMaxFavorites> m_hItems{};
    ui::CImageList m_images;
};

}  // namespace orvik
