/*
 * Turns list indexes into setting values through fixed tables, whose order must match the lists
 * shown to the user.
 */
#include "libs/hollin/hollin_settings.h"

#include <cstddef>

namespace hollin {

namespace {

constexpr uint32_t kEventTypes[3] = {1, 2, 3};
constexpr uint32_t kFolderSizes[5] = {5, 10, 25, 50, 100};

// A negative index, such as -1 for no selection, is refused before the cast to an unsigned type.
template <size_t N>
bool InTable(int index) {
    return index >= 0 && static_cast<size_t>(index) < N;
}

}  // namespace

void CHollinSettings::UpdateEventType(int index) {
    if (InTable<3>(index)) m_dwEventType = kEventTypes[index];
}

void CHollinSettings::UpdateOperationTime(int index) {
    m_dwOperationTime = InTable<5>(index) ? kOperationTimes[index] : 1;
}

void CHollinSettings::UpdateFolderSize(int index) {
    if (InTable<5>(index)) m_dwFolderSize = kFolderSizes[index];
}

// Bypasses the tables, so a getter can return a value that no list offers.
void CHollinSettings::SetStored(uint32_t eventType, uint32_t operationTime, uint32_t folderSize) {
    m_dwEventType = eventType;
    m_dwOperationTime = operationTime;
    m_dwFolderSize = folderSize;
}

}  // namespace hollin
