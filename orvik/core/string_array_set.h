#pragma once
// A fixed table of 24 slots, each empty or holding a growable array of wide
// strings. Slots are independent: creating, filling or removing one never
// touches another.
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace orvik {

class IStringArraySet {
public:
    virtual ~IStringArraySet() = default;
    virtual int GetCount(int slot) const = 0;
    virtual const char16_t* GetAt(int slot, int index) const = 0;
    virtual void Append(int slot, std::u16string text) = 0;
    virtual int RemoveSlot(int slot) = 0;
    virtual int CreateSlot(int slot) = 0;
    virtual bool HasSlot(int slot, int unused1 = 0, int unused2 = 0) const = 0;
    virtual int Reserved(int slot) const = 0;
};

class CStringArraySet : public IStringArraySet {
public:
    static constexpr int SLOT_COUNT = 24;

    CStringArraySet() = default;
    ~CStringArraySet() override = default;
    CStringArraySet(const CStringArraySet&) = delete;
    CStringArraySet& operator=(const CStringArraySet&) = delete;

    // Number of strings in the slot; -1 when the slot holds no array.
    int GetCount(int slot) const override;
    // The string at index, or null for an empty slot or an index outside
    // 0 .. count - 1. Valid until the slot changes.
    const char16_t* GetAt(int slot, int index) const override;
    // Appends, creating the slot's array when it has none; a slot outside
    // 0..23 takes nothing.
    void Append(int slot, std::u16string text) override;
    // Deletes the slot's array: 1, or 0 when it had none.
    int RemoveSlot(int slot) override;
    // Gives the slot a new empty array (deleting any it had): 1; 0 for a
    // slot outside 0..23.
    int CreateSlot(int slot) override;
    bool HasSlot(int slot, int unused1 = 0, int unused2 = 0) const override;
    // Always 0.
    int Reserved(int slot) const override;
    // Deletes the arrays of every slot.
    void ClearAll();

private:
    static bool InRange(int slot) { return slot >= 0 && slot < SLOT_COUNT; }
    std::array<std::unique_ptr<std::vector<std::u16string>>, SLOT_COUNT> m_slots;
};

}  // namespace orvik
