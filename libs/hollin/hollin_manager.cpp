#include "libs/hollin/hollin_manager.h"

#include "libs/hollin/hollin_manager_dialog.h"

struct CHollinManager::Impl {
    std::unique_ptr<hollin::CHollinManagerDialog> dialog;
};

CHollinManager::CHollinManager(ui::CWnd* parent, const std::u16string& languageFile)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->dialog = std::make_unique<hollin::CHollinManagerDialog>(parent ? parent->GetSafeHwnd() : 0, languageFile);
}

CHollinManager::~CHollinManager() = default;

void CHollinManager::SetHollinTreeInfo(std::unique_ptr<_tagHollinTreeInfo> info) {
    m_impl->dialog->SetHollinTreeInfo(std::move(info));
}

win::BOOL CHollinManager::Create(win::UINT templateId, ui::CWnd* parent) {
    if (templateId != IDD_HOLLIN || !parent) return FALSE;
    ui::RECT client{};
    parent->GetClientRect(&client);
    return m_impl->dialog->CreateChild(parent, client, IDD_HOLLIN);
}

win::BOOL CHollinManager::DestroyWindow() { return m_impl->dialog->DestroyWindow(); }

win::HWND CHollinManager::GetSafeHwnd() const { return m_impl->dialog->GetSafeHwnd(); }

void CHollinManager::GetClientRect(win::RECT* rect) const { m_impl->dialog->GetClientRect(rect); }

void CHollinManager::SetHollinGroupBoxWidth(int width) { m_impl->dialog->SetHollinGroupBoxWidth(width); }

int CHollinManager::IsHollinSite(int site) const { return m_impl->dialog->IsHollinSite(site); }
