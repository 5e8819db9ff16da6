#pragma once
// A pop-up dialog of the Event page on its own, as the page drives it: a
// run on the recorder a test describes, the dialog given the run's block,
// made and shown; then its controls, its OK and Cancel, the close message
// it posts and the block it hands back.
#include "libs/ulmen/tests/ulmen_page_fixture.h"

#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"

#include <cstring>
#include <memory>
#include <string>

namespace ulmen_test {

template <class Dialog>
class PopupDialogTest : public UlmenPageTest {
protected:
    // A run on the recorder `description` (keys of setup_host's device
    // record; empty keeps the last one) and the dialog on its block `id`.
    void OpenDialog(uint32_t id, const std::string& description = {}) {
        dialog.reset();
        if (App().RunOpen()) DLL_DeleteSetupBaseEx2555(0);
        if (!description.empty()) Describe(description);
        ASSERT_EQ(Create(), 1);
        given = cfg.Block(id);
        dialog = std::make_unique<Dialog>(App());
        ASSERT_TRUE(dialog->SetBlock(given));
        dialog->SetNotifyWindow(notify.GetSafeHwnd());
        win::PumpPendingMessages();  // what an earlier dialog posted
        notify.messages.clear();
        modal.boxes.clear();
        ASSERT_TRUE(dialog->CreatePopup());
    }
    Bytes Taken() const {
        Bytes block(given.size());
        EXPECT_TRUE(dialog->GetBlock(block));
        return block;
    }
    // The close message's wParam, -1 unless exactly one came with lParam 0.
    int Closed() {
        const ui::UINT msg = dialog->CloseMessage();
        notify.WaitFor(msg, 1, 2000);
        const auto closed = notify.Of(msg);
        if (closed.size() != 1 || closed[0].lParam != 0) return -1;
        return static_cast<int>(closed[0].wParam);
    }
    template <class T>
    T& Item(int id) {
        ui::CWnd* item = dialog->GetDlgItem(id);
        EXPECT_NE(item, nullptr) << id;
        return *dynamic_cast<T*>(item);
    }
    ui::CEdit& Edit(int id) { return Item<ui::CEdit>(id); }
    ui::CComboBox& List(int id) { return Item<ui::CComboBox>(id); }
    bool ReadOnly(int id) { return (Edit(id).GetStyle() & ui::ES_READONLY) != 0; }
    bool Enabled(int id) { return Item<ui::CWnd>(id).IsWindowEnabled() != FALSE; }
    void Ok() { dialog->SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, ui::BN_CLICKED), 0); }
    void Cancel() { dialog->SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(ui::IDCANCEL, ui::BN_CLICKED), 0); }
    // The number the block holds at `offset`, and the bytes of its text
    // field there up to the NUL.
    uint32_t TakenU32(size_t offset) const { return U32(Taken(), offset); }
    std::string TakenText(size_t offset, size_t width) const {
        const Bytes block = Taken();
        if (offset + width > block.size()) return {};
        const char* text = reinterpret_cast<const char*>(block.data()) + offset;
        return std::string(text, strnlen(text, width));
    }

    std::unique_ptr<Dialog> dialog;
    Bytes given;
};

}  // namespace ulmen_test
