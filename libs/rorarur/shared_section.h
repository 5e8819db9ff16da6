#pragma once
// The library's view of "SharedDa": made by the first process that loads the
// library and opened by name by every later one. When neither works (a
// section of the wrong size, no shared memory) the process falls back to a
// section of its own, so that the exports still answer.
#include "libs/rorarur/rorarur_shared.h"
#include "platform/win/sync.h"

#include <cstdint>

namespace rorarur {

class CSharedSection {
public:
    CSharedSection();
    ~CSharedSection();
    CSharedSection(const CSharedSection&) = delete;
    CSharedSection& operator=(const CSharedSection&) = delete;

    // Each field is read and written with one aligned 32-bit access.
    int32_t Load(int offset) const;
    void Store(int offset, int32_t value);
    bool IsShared() const { return m_mapping != nullptr; }

    static constexpr int kLastInputTime = 0;
    static constexpr int kModuleHandle = 4;
    static constexpr int kKeyboardHook = 8;
    static constexpr int kMouseHook = 12;

private:
    int32_t* Word(int offset) const;

    win::HANDLE m_mapping = nullptr;
    RORARUR_SHARED* m_view = nullptr;
    RORARUR_SHARED m_local{};
};

}  // namespace rorarur
