// The map editor: picture choice, names, drops onto the picture, and the
// site tree's flags when an Add is cancelled or refused.
#include "libs/hollin/hollin_generator.h"
#include "libs/hollin/hollin_picture_loader.h"
#include "libs/hollin/tests/emap_fixture.h"

#include "platform/ui/modal_service.h"

#include <gtest/gtest.h>

namespace {

using namespace hollin;
using hollin_test::EmapFixture;
using hollin_test::kSite;

// An editor window on its own, outside the Add command, with its message boxes caught by modal.
// The editor is declared last and so destroyed first, while the tree, the maps and the loader it
// was given pointers to still exist.
struct Editor {
    EmapFixture f;
    ui::CTestModalService modal;
    CHollinPictureLoader loader;
    std::unique_ptr<CHollinGenerator> editor;
    Editor() {
        editor = std::make_unique<CHollinGenerator>(HOLLIN_IMAGE_NONE, nullptr, nullptr, nullptr);
        // This is the e-map window's own tree, not a copy. A flag the editor sets on a drop can be
        // seen at once through f.emap->GetTree().
        editor->SetTreeInfo(f.emap->GetTree());
        editor->SetPictureLoader(&loader);
        // The list is handed over by address, so a map added after the editor was built still
        // counts when names are compared.
        editor->SetExistingMaps(&f.emap->Maps(), nullptr);
        editor->Create(CHollinGenerator::IDD);
        editor->ShowWindow(ui::SW_SHOW);
    }
    QStringList Boxes() const {
        QStringList texts;
        for (const auto& b : modal.boxes) texts << b.text;
        return texts;
    }
    // DropTreeItem takes screen coordinates, while the tests think in canvas ones.
    ui::POINT CanvasPoint(int x, int y) {
        ui::POINT p{x, y};
        editor->Canvas().ClientToScreen(&p);
        return p;
    }
};

TEST(HollinGenerator, PictureNamesUpToTwentyFourCharactersAreTaken) {
    Editor e;
    // The extension counts toward the length: 20 characters plus .bmp make 24, and the next name
    // has one more.
    const QString ok = QString::fromStdU16String(e.f.Picture("twenty-four-chars-ab.bmp", Qt::white));
    const QString tooLong = QString::fromStdU16String(e.f.Picture("twenty-five-chars-abc.bmp", Qt::white));
    const QString text = QDir::current().absoluteFilePath("notes.txt");
    // Makes an empty file, closed again when the temporary QFile ends. The path exists, so the
    // refusal must come from its type and not from a missing file.
    QFile(text).open(QIODevice::WriteOnly);
    struct Case {
        QString path;
        QString message;
    };
    const Case cases[] = {{tooLong, "The length of the file is too long."},
                          {QDir::current().absoluteFilePath("missing.bmp"), "This is an Invalid File Path."},
                          {text, "This file is not supported."}};
    for (const Case& c : cases) {
        e.modal.boxes.clear();
        e.editor->OnPictureChosen(c.path);
        EXPECT_EQ(e.Boxes(), QStringList{c.message}) << c.path.toStdString();
        // A refused choice leaves the editor without a picture, as it began.
        EXPECT_EQ(e.editor->GetImageKind(), HOLLIN_IMAGE_NONE);
    }
    e.modal.boxes.clear();
    e.editor->OnPictureChosen(ok);
    EXPECT_TRUE(e.Boxes().isEmpty());
    EXPECT_EQ(e.editor->GetImageKind(), HOLLIN_IMAGE_BITMAP);
    EXPECT_EQ(e.editor->NameEdit().GetWindowText(), "twenty-four-chars-ab.bmp");
}

// A picture names the map only until the user names it.
TEST(HollinGenerator, AChosenPictureKeepsTheNameTheUserTyped) {
    Editor e;
    const QString first = QString::fromStdU16String(e.f.Picture("plan.bmp", Qt::white));
    const QString second = QString::fromStdU16String(e.f.Picture("cellar.jpg", Qt::white));
    e.editor->OnPictureChosen(first);
    EXPECT_EQ(e.editor->NameEdit().GetWindowText(), "plan.bmp");
    e.editor->OnPictureChosen(second);  // still the picture's name: the new one's
    EXPECT_EQ(e.editor->NameEdit().GetWindowText(), "cellar.jpg");
    e.editor->NameEdit().SetWindowText("Ground floor");
    e.editor->OnPictureChosen(first);
    EXPECT_EQ(e.editor->NameEdit().GetWindowText(), "Ground floor");
    e.editor->OnOK();
    ASSERT_EQ(e.editor->GetEndCode(), ui::IDOK);
    const auto map = e.editor->TakeMap();
    EXPECT_EQ(map->strName, u"Ground floor");
    // The typed name and the picture part ways: the map keeps the name but takes the path of the
    // picture chosen last.
    EXPECT_EQ(QString::fromStdU16String(map->strPath), first);
}

TEST(HollinGenerator, OkRefusesBlankAndDuplicateNames) {
    Editor e;
    e.f.AddMap(u"Ground", {}, -1);
    e.editor->OnPictureChosen(QString::fromStdU16String(e.f.Picture("plan.bmp", Qt::white)));
    // Three spaces count as blank, and GROUND collides with Ground because case is ignored. Either
    // way the editor stays open and the name field is emptied.
    for (const auto& [name, message] :
         {std::pair{"   ", "Input the file name."}, std::pair{"GROUND", "Same file name already exist."}}) {
        e.modal.boxes.clear();
        e.editor->NameEdit().SetWindowText(name);
        e.editor->OnOK();
        EXPECT_EQ(e.Boxes(), QStringList{message});
        EXPECT_FALSE(e.editor->HasEnded());
        EXPECT_EQ(e.editor->NameEdit().GetWindowText(), "");
    }
    // Spaces around an accepted name are cut off before it is stored.
    e.editor->NameEdit().SetWindowText("  Basement ");
    e.editor->OnOK();
    ASSERT_EQ(e.editor->GetEndCode(), ui::IDOK);
    EXPECT_EQ(e.editor->TakeMap()->strName, u"Basement");
}

TEST(HollinGenerator, DropsKeepOffTheEdgeAndRefuseMappedCameras) {
    Editor e;
    e.editor->OnPictureChosen(QString::fromStdU16String(e.f.Picture("plan.bmp", Qt::white)));
    ui::RECT client{};
    e.editor->Canvas().GetClientRect(&client);
    ui::HTREEITEM camera = e.editor->FindItem("Lobby", "Cam 03");
    ASSERT_NE(camera, nullptr);
    // The drop point is 10 from the right edge, and the icon's left side must land 40 further in.
    // On a canvas 400 wide, a drop at 390 gives a left side of 350.
    ASSERT_TRUE(e.editor->DropTreeItem(camera, e.CanvasPoint(client.right - 10, 100)));
    ASSERT_EQ(e.editor->Tracker().GetTrackers().size(), 1u);
    EXPECT_EQ(e.editor->Tracker().GetTrackers()[0]->GetRect().left, client.right - 10 - 40);
    EXPECT_EQ(e.f.emap->GetTree()->Group[0].Site[0].Camera[2].dwMapped, 1u);
    // Placed already: refused.
    EXPECT_FALSE(e.editor->DropTreeItem(camera, e.CanvasPoint(50, 50)));
    // Boxes are not cleared in this test, so the single text also shows that the first drop raised
    // none.
    EXPECT_EQ(e.Boxes(), QStringList{"This one is already mapped."});
    // Deleting the icon frees the camera again.
    e.editor->Tracker().Select(e.editor->Tracker().GetTrackers()[0].get());
    e.editor->DeleteSelectedIcons();
    EXPECT_EQ(e.f.emap->GetTree()->Group[0].Site[0].Camera[2].dwMapped, 0u);
    EXPECT_TRUE(e.editor->DropTreeItem(camera, e.CanvasPoint(50, 50)));
}

// A camera taken from the tree shows its drag image under the cursor while
// it moves; the release ends the drag and takes the image away. Site items
// carry no record and do not drag.
TEST(HollinGenerator, TheDraggedCameraFollowsTheCursor) {
    Editor e;
    ui::CTreeCtrl& tree = e.editor->Tree();
    ui::HTREEITEM camera = e.editor->FindItem("Lobby", "Cam 03");
    ASSERT_NE(camera, nullptr);
    // As with Win32 tree controls, an item's rectangle is available only while the item is
    // visible, so its parent has to be open before the next step.
    tree.EnsureVisible(camera);
    ui::RECT r{};
    ASSERT_TRUE(tree.GetItemRect(camera, &r, TRUE));
    ASSERT_TRUE(tree.BeginDragItem(camera, ui::POINT{r.left + 2, r.top + 2}));
    EXPECT_EQ(tree.GetSelectedItem(), camera);
    // The dialog holds the capture during the drag, which is why the moves and the release below
    // are sent to the editor and not to the tree.
    EXPECT_EQ(ui::CWnd::GetCapture(), e.editor.get());
    auto move = [&](int x, int y) {
        e.editor->SendMessage(ui::WM_MOUSEMOVE, 0, ui::MAKELPARAM(static_cast<ui::WORD>(x), static_cast<ui::WORD>(y)));
        ui::POINT shown{};
        EXPECT_TRUE(ui::CImageList::GetDragPosition(&shown));
        return shown;
    };
    const ui::POINT first = move(300, 200);
    const ui::POINT second = move(340, 230);
    // Two moves are compared instead of one absolute place, so a constant offset between cursor
    // and image cancels out: 340 - 300 = 40 and 230 - 200 = 30.
    EXPECT_EQ(second.x - first.x, 40);
    EXPECT_EQ(second.y - first.y, 30);
    e.editor->SendMessage(ui::WM_LBUTTONUP, 0, ui::MAKELPARAM(340, 230));
    ui::POINT shown{};
    EXPECT_FALSE(ui::CImageList::GetDragPosition(&shown));
    EXPECT_EQ(ui::CWnd::GetCapture(), nullptr);

    ui::HTREEITEM site = tree.GetParentItem(camera);
    ASSERT_NE(site, nullptr);
    ASSERT_TRUE(tree.GetItemRect(site, &r, TRUE));
    tree.BeginDragItem(site, ui::POINT{r.left + 2, r.top + 2});
    EXPECT_FALSE(ui::CImageList::GetDragPosition(&shown));
    EXPECT_EQ(ui::CWnd::GetCapture(), nullptr);
}

// Runs an Add in which a camera is placed and the editor ends with `result`.
void AddPlacingACamera(EmapFixture& f, int result) {
    ui::CTestModalService modal;
    // Stands in for the user: OnAddHollinLayout opens the editor and this callback does the
    // clicks. The cast inside is unchecked, so it holds only while the dialog it receives is the
    // editor.
    modal.onDialog = [&](ui::CDialog& dialog) {
        auto& editor = static_cast<CHollinGenerator&>(dialog);
        editor.OnPictureChosen(QString::fromStdU16String(f.Picture("new.bmp", Qt::white)));
        ui::POINT p{60, 60};
        editor.Canvas().ClientToScreen(&p);
        EXPECT_TRUE(editor.DropTreeItem(editor.FindItem("Lobby", "Cam 05"), p));
        // The flag is set at the drop, before OK or Cancel. The callers rely on this when they
        // find it 0 afterwards: it was set and then taken back.
        EXPECT_EQ(f.emap->GetTree()->Group[0].Site[0].Camera[4].dwMapped, 1u);
        editor.NameEdit().SetWindowText("Added");
        // The editor is ended through its own handler and the same code is returned, so the
        // dialog's state and the Add's result agree. Any result but IDOK cancels.
        if (result == ui::IDOK) editor.OnOK();
        else editor.OnCancel();
        return result;
    };
    f.emap->OnAddHollinLayout();
}

TEST(HollinGenerator, AnAddThatAddsNoMapLeavesTheTreeAsItWas) {
    EmapFixture f;
    AddPlacingACamera(f, ui::IDCANCEL);
    EXPECT_EQ(f.emap->GetTree()->Group[0].Site[0].Camera[4].dwMapped, 0u);
    EXPECT_TRUE(f.emap->Maps().empty());
    // Fills the list to its limit with maps that have no icons and stand on no canvas, so Cam 05
    // is free when the next Add places it.
    for (int i = 0; i < kMaxMaps; ++i) f.AddMap(u"Map " + QString::number(i).toStdU16String(), {}, -1);
    AddPlacingACamera(f, ui::IDOK);  // a seventeenth map is refused
    EXPECT_EQ(f.emap->GetTree()->Group[0].Site[0].Camera[4].dwMapped, 0u);
    EXPECT_EQ(f.emap->Maps().size(), static_cast<size_t>(kMaxMaps));
}

TEST(HollinGenerator, AnAcceptedAddJoinsTheListWithItsIcon) {
    EmapFixture f;
    AddPlacingACamera(f, ui::IDOK);
    ASSERT_EQ(f.emap->Maps().size(), 1u);
    const S_HOLLIN_INFO& map = *f.emap->Maps()[0];
    EXPECT_EQ(map.strName, u"Added");
    ASSERT_EQ(map.icons.size(), 1u);
    // Labels count from one and indexes from zero, so Cam 05 is camera 4.
    EXPECT_EQ(map.icons[0]->dwCamera, 4u);
    EXPECT_FALSE(map.thumbnail.isNull());
    EXPECT_EQ(f.emap->GetTree()->Group[0].Site[0].Camera[4].dwMapped, 1u);
    EXPECT_EQ(f.emap->IsHollinSite(kSite), 1);
}

}  // namespace
