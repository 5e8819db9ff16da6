// ptz.protocol images of any content (files of another size are refused):
// the lists made of them and the index mapping stay inside the file.
#include "common/setup_pages/ptz_protocol_file.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setup_pages::CPtzProtocolFile file;
    if (!file.SetImage(data, size)) {
        uint8_t image[setup_pages::kPtzProtocolFileSize] = {};
        std::memcpy(image, data, size < sizeof image ? size : sizeof image);
        if (!file.SetImage(image, sizeof image)) std::abort();
    }
    for (bool hostOrder : {false, true}) {
        const setup_pages::CProtocolList list = setup_pages::FillProtocolList(file, hostOrder, 6);
        if (list.names.size() > setup_pages::kPtzProtocolMaxRecords) std::abort();
        for (uint32_t r = 0; r <= setup_pages::kPtzProtocolMaxRecords; ++r) {
            const int index = list.ListIndexOfRecord(r);
            if (index >= static_cast<int>(list.names.size())) std::abort();
        }
        setup_pages::FillQuorraProtocolList(file, hostOrder);
    }
    return 0;
}
