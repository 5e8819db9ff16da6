#pragma once
// Finds a player plug-in by name and reads its About page through the
// plug-in's own entry, as the configuration sheet shows it.
#include <string>
#include <vector>

#include "filters/common/about_page.h"

namespace decoder_config {

// The folders the plug-ins are looked for in: GST_PLUGIN_PATH, then the
// build tree's gst-plugins folder beside the program's, then the installed
// GStreamer plug-in folder.
std::vector<std::string> PluginFolders();

struct FoundPage {
    std::string file;                                // the plug-in's file
    const zr_filters::tagAboutPage* page = nullptr;  // valid while the process lives
};

// `name` is a plug-in's file (a path with '/'), its name (TK68XX_Video,
// without regard to case), its element (tk68xxvideodec) or its file name
// (libgsttk68xxvideo.so, gsttk68xxvideo). False with the reason in *error;
// *known then lists the names of the plug-ins found.
bool FindAboutPage(const std::string& name, FoundPage* out, std::vector<std::string>* known, std::string* error);

}  // namespace decoder_config
