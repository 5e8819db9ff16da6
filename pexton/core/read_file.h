#pragma once
// The whole of one of the tray program's own files.
#include <string>

namespace pexton {

// 0 with the file's bytes, or the errno (ENOENT: there is none; EISDIR:
// not a plain file).
int ReadWholeFile(const std::string& path, std::string* bytes);

}  // namespace pexton
