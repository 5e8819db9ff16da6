#pragma once
// A 24-bit bottom-up .bmp file of a top-down BGR picture.
#include <cstdint>
#include <string>

namespace probe {

// False with a reason when the size is not positive or the file cannot be written.
bool WriteBmp24(const std::string& path, const uint8_t* bgr, int width, int height, std::string* error);

}  // namespace probe
