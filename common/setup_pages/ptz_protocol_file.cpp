/*
 * Decodes a recorder's PTZ protocol file from a raw byte image and turns it into name lists for
 * setup pages. The image has to be set first; until then it is all zeros and gives empty lists.
 * Callers pass the byte order of the count with each call. One kind of list can drop a record, and
 * its two index conversions then make up for the gap.
 */
#include "common/setup_pages/ptz_protocol_file.h"

#include "common/recorder_model/recorder_model.h"
#include "platform/win/byte_order.h"
#include "platform/win/text_codec.h"

#include <algorithm>
#include <cstring>

namespace setup_pages {

bool CPtzProtocolFile::SetImage(const void* bytes, size_t size) {
    if (!bytes || size != kPtzProtocolFileSize) return false;
    std::memcpy(m_image.data(), bytes, size);
    return true;
}

uint32_t CPtzProtocolFile::Count(bool hostOrder) const {
    return hostOrder ? win::LoadLE32(m_image.data()) : win::LoadBE32(m_image.data());
}

size_t CPtzProtocolFile::RecordCount(bool hostOrder) const {
    // Caps the stored count so that loops stay inside the image: 5 read in the wrong byte order is
    // 83,886,080 and becomes 100.
    return std::min<size_t>(Count(hostOrder), kPtzProtocolMaxRecords);
}

std::string_view CPtzProtocolFile::Name(size_t record) const {
    if (record >= kPtzProtocolMaxRecords) return {};
    const char* p = reinterpret_cast<const char*>(m_image.data()) + 4 + record * kPtzProtocolNameSize;
    const void* nul = std::memchr(p, '\0', kPtzProtocolNameSize);
    // A name that fills its 24 bytes has no NUL. The view points into m_image, so it must not
    // outlive this object.
    return std::string_view(p, nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : kPtzProtocolNameSize);
}

std::u16string CPtzProtocolFile::WideName(size_t record) const { return win::AnsiToUtf16(Name(record)); }

int CProtocolList::ListIndexOfRecord(uint32_t record) const {
    if (record == kNoProtocol) return -1;
    int64_t index = record;
    // With record 3 left out, record 5 shows at index 4, and RecordOfListIndex(4) gives 5 again.
    if (leftOut >= 0 && record >= static_cast<uint32_t>(leftOut)) --index;
    return index >= 0 && index < static_cast<int64_t>(names.size()) ? static_cast<int>(index) : -1;
}

uint32_t CProtocolList::RecordOfListIndex(int index) const {
    if (index < 0) return kNoProtocol;
    return leftOut >= 0 && index >= leftOut ? static_cast<uint32_t>(index) + 1 : static_cast<uint32_t>(index);
}

CProtocolList FillProtocolList(const CPtzProtocolFile& file, bool hostOrder, uint32_t modelType) {
    CProtocolList list;
    const size_t n = file.RecordCount(hostOrder);
    for (size_t i = 0; i < n; ++i) {
        // Only the first match is left out, as leftOut can describe a single gap; a later
        // duplicate stays in the list.
        if (zr_model::Traits(modelType).noIpCameras && list.leftOut < 0 && file.Name(i) == kCoaxialProtocolName) {
            list.leftOut = static_cast<int>(i);
            continue;
        }
        list.names.push_back(file.WideName(i));
    }
    return list;
}

std::vector<std::u16string> FillQuorraProtocolList(const CPtzProtocolFile& file, bool hostOrder) {
    std::vector<std::u16string> names;
    const size_t n = file.RecordCount(hostOrder);
    for (size_t i = 0; i < n; ++i) names.push_back(file.WideName(i));
    return names;
}

}  // namespace setup_pages
