#include "filters/common/optional_entry.h"

#include <dlfcn.h>

namespace zr_filters {

void* BindOptionalEntry(const void* knownEntry, const char* name) {
    Dl_info info{};
    if (!knownEntry || !name || !dladdr(knownEntry, &info) || !info.dli_fname) return nullptr;
    // The library is loaded already (it holds knownEntry): only a handle to it is taken.
    void* module = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!module) return nullptr;
    void* entry = dlsym(module, name);
    dlclose(module);
    return entry;
}

}  // namespace zr_filters
