#include "orvik/panels/tab_dlg.h"

namespace orvik {

std::unique_ptr<CTabPage> MakeTabPage(TabSlot slot, IPanelHost& host) {
    (void)host;
    // Each page the program has is made here; the others are empty pages.
    switch (slot) {
    default: return std::make_unique<CTabPage>(TabSlotTemplateId(slot));
    }
}

}  // namespace orvik
