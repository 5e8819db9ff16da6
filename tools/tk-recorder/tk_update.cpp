// Software updates from the recorder's side: each "461" chunk is kept, in
// order, under its file's name, and answered as the scenario says.
#include <cstring>

#include "platform/win/byte_order.h"
#include "tools/tk-recorder/tk_records.h"
#include "tools/tk-recorder/tk_recorder.h"

namespace tk_recorder {

namespace {

constexpr size_t kChunkHead = 152;  // the body up to the data
constexpr size_t kNameBytes = 128;

}  // namespace

void CTkRecorder::HandleUpdateChunk(const std::shared_ptr<Connection>& c, const TkMessage& m) {
    const std::vector<uint8_t>& b = m.body;
    if (b.size() < kChunkHead) return Close(c, "461 shorter than its head");
    const uint32_t fileCount = win::LoadLE32(b.data() + 4);
    const uint32_t fileNumber = win::LoadLE32(b.data() + 8);
    const char* nameField = reinterpret_cast<const char*>(b.data() + 12);
    const std::string name(nameField, strnlen(nameField, kNameBytes));
    const uint32_t chunkCount = win::LoadLE32(b.data() + 140);
    const uint32_t chunkNumber = win::LoadLE32(b.data() + 144);
    const uint32_t size = win::LoadLE32(b.data() + 148);
    if (size != b.size() - kChunkHead) return Close(c, "461 whose length word and data differ");
    {
        std::lock_guard<std::mutex> lock(m_updateLock);
        std::vector<uint8_t>& file = m_updateFiles[name];
        if (chunkNumber == 1) file.clear();
        file.insert(file.end(), b.begin() + kChunkHead, b.end());
    }
    const bool last = fileNumber == fileCount && chunkNumber == chunkCount;
    switch (m_scenario.updateReply) {
    case UpdateReply::Ack: Send(c, "462", Word(last ? 1 : 0)); break;
    case UpdateReply::Fail: Send(c, "462", Word(0x10000)); break;
    case UpdateReply::Pending: Send(c, "462", Word(0x10005)); break;
    case UpdateReply::Refuse: Send(c, "946", Word(m_scenario.updateRefuseCode)); break;
    case UpdateReply::None: break;
    }
}

std::map<std::string, std::vector<uint8_t>> CTkRecorder::UpdateFiles() const {
    std::lock_guard<std::mutex> lock(m_updateLock);
    return m_updateFiles;
}

}  // namespace tk_recorder
