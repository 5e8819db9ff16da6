// exp-clip OUT.exp [--frames N] [--password TEXT]
//
// Writes a playable exported file: H.264 pictures of a moving test pattern
// with a G.711 tone, 33 ms apart (150 pictures, 5 seconds, by default), whose
// records name their codecs for the viewer and number them for the export
// library's conversion to AVI.
#include "common/command_line/help_option.h"
#include "testing/exp_clip/exp_clip.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kUsage[] = "usage: exp-clip OUT.exp [--frames N] [--password TEXT]\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (zr::AnswerHelp(argc, argv, kUsage)) return 0;
    exp_clip::ClipOptions options;
    options.codecNumber = 6;  // the converter to AVI reads the codecs by number
    std::string out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long frames = std::strtol(argv[++i], &end, 10);
            if (!*argv[i] || *end || frames < 1 || frames > 100000) return Usage();
            options.frames = static_cast<int>(frames);
        } else if (std::strcmp(argv[i], "--password") == 0 && i + 1 < argc) {
            options.password = argv[++i];
        } else if (argv[i][0] == '-') {
            return Usage();  // an unknown option, or one without its value, is no file name
        } else if (out.empty()) {
            out = argv[i];
        } else {
            out.clear();
            break;
        }
    }
    if (out.empty()) return Usage();
    const auto bytes = exp_clip::MakeClip(options);
    FILE* f = std::fopen(out.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "exp-clip: cannot write %s\n", out.c_str());
        if (f) std::fclose(f);
        return 1;
    }
    std::fclose(f);
    return 0;
}
