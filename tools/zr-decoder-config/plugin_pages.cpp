/*
 * Resolves the name a user gives to the About page inside a plug-in's shared library.
 * FindAboutPage either loads the one file a path names, or walks PluginFolders in order, loads the
 * .so files with LoadPage and lets Matches compare the name. A library that yields a page stays
 * loaded even when its name does not match, because the page pointer refers to memory inside it.
 */
#include "tools/zr-decoder-config/plugin_pages.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/win/dynamic_library.h"

namespace decoder_config {
namespace {

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The page of the plug-in file, or null when it is not one of ours. The
// plug-in stays loaded: the page lives in it.
const zr_filters::tagAboutPage* LoadPage(const std::string& file, std::string* error) {
    win::HMODULE module = win::LoadLibrary(file.c_str());
    if (!module) {
        if (error) *error = win::GetLibraryErrorText();
        return nullptr;
    }
    const auto entry = win::GetProcAddressAs<zr_filters::AboutPageEntry>(module, zr_filters::kAboutPageEntry);
    const zr_filters::tagAboutPage* page = entry ? entry() : nullptr;
    // The size is compared before the pointers are read, so a page built with a structure of
    // another size is rejected first.
    if (!page || page->size != sizeof(zr_filters::tagAboutPage) || !page->text || !page->deliverable ||
        !page->element) {
        if (error) *error = file + " is no player plug-in of this suite (it has no About page)";
        win::FreeLibrary(module);
        return nullptr;
    }
    return page;
}

bool Matches(const std::string& name, const std::filesystem::path& file, const zr_filters::tagAboutPage& page) {
    const std::string wanted = Lower(name);
    std::string stem = file.stem().string();
    // The element is compared as it stands while the wanted name is lowered, so an element has to
    // be lower case to match. For libgsttk68xxvideo.so the last test compares with gsttk68xxvideo.
    return wanted == Lower(page.deliverable) || wanted == page.element || wanted == Lower(file.filename().string()) ||
           wanted == Lower(stem) || (stem.rfind("lib", 0) == 0 && wanted == Lower(stem.substr(3)));
}

}  // namespace

std::vector<std::string> PluginFolders() {
    std::vector<std::string> folders;
    if (const char* path = std::getenv("GST_PLUGIN_PATH")) {
        std::string list = path;
        // Empty entries are dropped: "a::b" gives a and b, and an empty variable gives no folder.
        for (size_t start = 0; start <= list.size();) {
            const size_t end = std::min(list.find(':', start), list.size());
            if (end > start) folders.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    const std::string program = win::GetProgramFolder();
    folders.push_back(program + "/../gst-plugins");
    folders.push_back(program + "/" ZR_GST_FOLDER_FROM_PROGRAM);
    return folders;
}

bool FindAboutPage(const std::string& name, FoundPage* out, std::vector<std::string>* known, std::string* error) {
    if (name.find('/') != std::string::npos) {
        std::error_code ec;
        const std::string file = std::filesystem::absolute(name, ec).string();
        out->file = ec ? name : file;
        out->page = LoadPage(out->file, error);
        return out->page != nullptr;
    }
    for (const std::string& folder : PluginFolders()) {
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        // With the error code, a folder that is missing or cannot be opened gives an empty range
        // instead of an exception, and the search goes on.
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
            if (e.path().extension() == ".so") files.push_back(e.path());
        // Directory order is unspecified; sorting makes the first match and the list of known
        // names repeatable.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            const zr_filters::tagAboutPage* page = LoadPage(file.string(), nullptr);
            if (!page) continue;
            if (Matches(name, file, *page)) {
                out->file = file.string();
                out->page = page;
                return true;
            }
            if (known && std::find(known->begin(), known->end(), page->deliverable) == known->end())
                known->push_back(page->deliverable);
        }
    }
    *error = "no player plug-in named '" + name + "'";
    return false;
}

}  // namespace decoder_config
