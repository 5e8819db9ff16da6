// The live panel's picture as another process left it in "HollinMemMap": a
// header and its pixels, read as a mapping of exactly the input's size. A
// picture is taken only when its header names a size within the limits
// whose pixels lie wholly in the mapping, and it then has that size.
#include "libs/hollin/hollin_live_picture.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QImage picture;
    const hollin::SharedPictureState state = hollin::ReadSharedPicture(data, size, &picture);
    if (state != hollin::SharedPictureState::Picture) {
        if (!picture.isNull()) __builtin_trap();
        return 0;
    }
    tagSharedFrameHeader head;
    std::memcpy(&head, data, sizeof head);
    const long long height = std::llabs(static_cast<long long>(head.nHeight));
    if (picture.width() != head.nWidth || picture.height() != height) __builtin_trap();
    if (sizeof head + static_cast<size_t>(head.nWidth) * static_cast<size_t>(height) * 3 > size) __builtin_trap();
    return 0;
}
