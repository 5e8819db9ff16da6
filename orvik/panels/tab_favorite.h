#pragma once
// CTabFavorite (164): the favourites page of the live container, around
// the favourites tree the host hands in.
#include "orvik/panels/tab_pages.h"

namespace orvik {

class IFavoriteTree;

class CTabFavorite : public CTabPage, public ITabFavoritePage {
public:
    enum : ui::UINT { IDD = 164, IDC_FAVORITE_TREE = 1100 };

    explicit CTabFavorite(IFavoriteTree& tree);
    ~CTabFavorite() override;

    ui::BOOL OnInitDialog() override;
    void PlaceMainControl(int width, int height) override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void SelectSavedItem() override;

private:
    IFavoriteTree& m_tree;
};

}  // namespace orvik
