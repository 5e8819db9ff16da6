#pragma once
// CTindraPage: the base of the Sallow frame, of its six pages and of its
// dialogs. It holds the working setup block, the block's device counts and a
// pointer of the page's own, reached through six operations in this order:
//   SetBlock  the working block          SaveData  controls into the block
//   SetData   the block's device counts  LoadData  the block into the controls
//   SetAux    a page-specific pointer    OnSwitch  (the frame's page switch)
// The frame forwards the first five to every page. Texts come from the
// language manager; a page tells the frame about a popup it is about to
// show through RegisterPopup.
#include "common/recorder_model/recorder_model.h"
#include "libs/pallant/qd_setup_data.h"

#include "platform/ui/dialog.h"
#include "platform/ui/gdi_objects.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace sallow {

class CTindraPage : public ui::CDialog {
public:
    explicit CTindraPage(win::UINT idTemplate, ui::CWnd* parent = nullptr);

    virtual void SetBlock(QD_SETUP_DATA* setupBlock) { block = setupBlock; }
    // `counts` is the working block + 36.
    virtual void SetData(uint8_t* counts) { data = counts; }
    virtual void* SetAux(void* pointer) {
        aux = pointer;
        return aux;
    }
    virtual void SaveData() {}
    virtual void LoadData() {}
    virtual void OnSwitch(int /*index*/, int /*arg*/) {}

    bool IsInitialized() const { return m_bInitialized; }

    // WM_COMMAND of a control goes to OnControlCommand first.
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    // Enter and Escape end a modal dialog only; pages and the frame stay.
    void OnOK() override;
    void OnCancel() override;

protected:
    // A control's notification (its id and code); true when the page took it.
    virtual bool OnControlCommand(win::UINT /*id*/, win::WORD /*code*/) { return false; }
    // Count i of the device counts (0 cameras, 1 audio inputs, 2 sensors, ...);
    // 0 before the frame gave them.
    uint32_t DeviceCount(int index) const;
    // The model index of the call header; 0 without a block.
    uint32_t ModelCode() const { return block ? block->header.modelCode : 0; }
    // The traits of that model, which the pages ask.
    const zr_model::RecorderModel& Model() const { return zr_model::Traits(ModelCode()); }

    // Posts WM_SALLOW_POPUP with `popup` (null: none) to the library's main
    // window, the frame.
    static void RegisterPopup(const ui::CWnd* popup);
    // Runs `popup` (given its pointers by the caller) modally as the frame's
    // popup: registered once its window exists, moved by the sub-dialogs'
    // shift from where it opens, and no popup registered after it ended.
    // Its end code, or kPopupOpenerGone when this page was deleted while the
    // popup ran (the frame went away meanwhile): the caller returns at once.
    int RunPopup(CTindraPage& popup);
    static constexpr int kPopupOpenerGone = -2;
    // The working block's bytes from `offset` on; null without a block.
    uint8_t* BlockAt(size_t offset) const { return block ? reinterpret_cast<uint8_t*>(block) + offset : nullptr; }

    QD_SETUP_DATA* block = nullptr;
    uint8_t* data = nullptr;
    void* aux = nullptr;
    bool m_bInitialized = false;

private:
    bool m_bPopup = false;
    // Expires with the page; a popup's run checks it before going on.
    std::shared_ptr<bool> m_lifetime = std::make_shared<bool>(true);
};

// The library's bold caption font (the pages' outer group boxes).
const ui::CFont& CreateBoldFont();

// The text of (section, key) in the selected language, or `defaultText`.
QString LangText(std::u16string_view section, std::u16string_view key, std::u16string_view defaultText);

}  // namespace sallow
