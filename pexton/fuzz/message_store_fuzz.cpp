// The message file Messages/box1.txt: the archive over the bytes in memory,
// then the store's own load of the same bytes as its file.
#include "pexton/core/message_store.h"
#include "testing/fuzz/fuzz_folder.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pexton::CArchive ar(std::string_view(reinterpret_cast<const char*>(data), size));
    int32_t count = 0;
    if (ar.ReadI32(&count)) {
        for (int32_t i = 0; i < count; ++i) {
            pexton::CEventMessage m;
            if (!m.Serialize(ar)) break;
        }
    }
    if (ar.BytesLeft() > size) __builtin_trap();

    zr_fuzz::WriteFuzzFile("Messages/box1.txt", data, size);
    pexton::CMessageStore store(zr_fuzz::FuzzFolder(), 16);
    if (store.Load(nullptr) != 1) __builtin_trap();  // a damaged file still loads
    if (store.GetCopy().size() > 16) __builtin_trap();
    return 0;
}
