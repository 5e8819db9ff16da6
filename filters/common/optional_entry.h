#pragma once
// Entries of a decoder library bound by name, where the library may not
// export them: looked up in the library that holds `knownEntry`.
namespace zr_filters {

// Null when that library does not export `name`.
void* BindOptionalEntry(const void* knownEntry, const char* name);

}  // namespace zr_filters
