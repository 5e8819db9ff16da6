#pragma once
// The e-map's three settings, kept in its configuration file: the event
// type (stored, no other effect), how long an event icon blinks, and the
// largest size of the snapshot folder. Each Update takes the index of a
// choice, as the setting lists give it; values read from the file stand
// as they are.
#include <cstdint>

namespace hollin {

class CHollinSettings {
public:
    // 0..2 give 1, 2, 3; any other index changes nothing.
    void UpdateEventType(int index);
    // 0..4 give 1, 3, 5, 10, 15 seconds; any other index gives 1.
    void UpdateOperationTime(int index);
    // 0..4 give 5, 10, 25, 50, 100 MB; any other index changes nothing.
    void UpdateFolderSize(int index);

    uint32_t GetEventType() const { return m_dwEventType; }
    uint32_t GetOperationTime() const { return m_dwOperationTime; }
    uint32_t GetMaxFolderSize() const { return m_dwFolderSize; }

    // As read from the file, unchecked.
    void SetStored(uint32_t eventType, uint32_t operationTime, uint32_t folderSize);

    // The operation times offered, in the order of their indexes.
    static constexpr uint32_t kOperationTimes[5] = {1, 3, 5, 10, 15};

private:
    uint32_t m_dwEventType = 1;
    uint32_t m_dwOperationTime = 3;
    uint32_t m_dwFolderSize = 25;
};

}  // namespace hollin
