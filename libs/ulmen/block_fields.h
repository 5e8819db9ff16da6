#pragma once
// Numbers of a whole setup.cfg block held by a page, in the recorder's byte
// order (CUlmenApp::SwapU32 both ways), and the page's text fields.
#include "libs/ulmen/ulmen_app.h"

#include "common/setup_pages/field_text.h"
#include "platform/win/byte_order.h"

#include <cstddef>
#include <cstdint>

namespace ulmen {

inline uint32_t BlockU32(const CUlmenApp& app, const uint8_t* block, size_t at) {
    return app.SwapU32(win::LoadLE32(block + at));
}
inline void SetBlockU32(const CUlmenApp& app, uint8_t* block, size_t at, uint32_t value) {
    win::StoreLE32(block + at, app.SwapU32(value));
}

}  // namespace ulmen
