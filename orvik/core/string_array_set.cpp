#include "orvik/core/string_array_set.h"

namespace orvik {

int CStringArraySet::GetCount(int slot) const {
    if (!InRange(slot) || !m_slots[slot]) return -1;
    return static_cast<int>(m_slots[slot]->size());
}

const char16_t* CStringArraySet::GetAt(int slot, int index) const {
    if (!InRange(slot) || !m_slots[slot]) return nullptr;
    const auto& array = *m_slots[slot];
    if (index < 0 || static_cast<size_t>(index) >= array.size()) return nullptr;
    return array[static_cast<size_t>(index)].c_str();
}

void CStringArraySet::Append(int slot, std::u16string text) {
    if (!InRange(slot)) return;
    if (!m_slots[slot]) CreateSlot(slot);
    m_slots[slot]->push_back(std::move(text));
}

int CStringArraySet::RemoveSlot(int slot) {
    if (!InRange(slot) || !m_slots[slot]) return 0;
    m_slots[slot].reset();
    return 1;
}

int CStringArraySet::CreateSlot(int slot) {
    if (!InRange(slot)) return 0;
    RemoveSlot(slot);
    m_slots[slot] = std::make_unique<std::vector<std::u16string>>();
    return 1;
}

bool CStringArraySet::HasSlot(int slot, int, int) const { return InRange(slot) && m_slots[slot] != nullptr; }

int CStringArraySet::Reserved(int) const { return 0; }

void CStringArraySet::ClearAll() {
    for (auto& s : m_slots) s.reset();
}

}  // namespace orvik
