// exp-clip OUT.exp [--frames N] [--password TEXT]
//
// Writes a playable exported file: H.264 pictures of a moving test pattern
// with a G.711 tone, 33 ms apart (150 pictures, 5 seconds, by default).
#include "testing/exp_clip/exp_clip.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    exp_clip::ClipOptions options;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            options.frames = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--password") == 0 && i + 1 < argc) {
            options.password = argv[++i];
        } else if (out.empty()) {
            out = argv[i];
        } else {
            out.clear();
            break;
        }
    }
    if (out.empty() || options.frames < 1 || options.frames > 100000) {
        std::fprintf(stderr, "usage: exp-clip OUT.exp [--frames N] [--password TEXT]\n");
        return 2;
    }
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
