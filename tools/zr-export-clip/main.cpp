// zr-export-clip: writes an exported AVI clip of synthetic video through the
// export library, with the camera title and recorder time in every frame:
// something to play with the player plug-ins. --private writes the older
// recorders' private stream code instead (TKV1 MPEG-4 at 352 x 240 or 288,
// TKV2 H.264, TKV3 and TKV4 the codec given), --classic its stream version
// 2 form (TKV1-TKV3).
//
//   zr-export-clip [--codec h264|fmp4|mjpg] [--private tkv1|tkv2|tkv3|tkv4 [--classic]] [--size WxH]
//                  [--frames N] [--title TEXT] [--tone] out.avi
#include "common/command_line/help_option.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "testing/export_clip/export_clip.h"

namespace {

const char kUsage[] =
    "usage: zr-export-clip [--codec h264|fmp4|mjpg] [--private tkv1|tkv2|tkv3|tkv4 [--classic]] "
    "[--size WxH] [--frames N] [--title TEXT] [--tone] out.avi\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int Refuse(const char* why) {
    std::fprintf(stderr, "zr-export-clip: %s\n", why);
    return 2;
}

bool IsSize(const export_clip::ClipOptions& o, int width, int height) { return o.width == width && o.height == height; }

}  // namespace

int main(int argc, char** argv) {
    if (zr::AnswerHelp(argc, argv, kUsage)) return 0;
    export_clip::ClipOptions options;
    options.width = 704;
    options.height = 480;
    options.frames = 48;
    const char* out = nullptr;
    bool sizeGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--codec" && hasValue) {
            const std::string codec = argv[++i];
            if (codec == "h264") options.codec = test_media::VideoCodec::H264;
            else if (codec == "fmp4") options.codec = test_media::VideoCodec::Mpeg4;
            else if (codec == "mjpg") options.codec = test_media::VideoCodec::Mjpeg;
            else return Usage();
        } else if (arg == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2 || options.width < 16 ||
                options.height < 16 || options.width > 2048 || options.height > 1536 || options.width % 2 ||
                options.height % 2)
                return Usage();
            sizeGiven = true;
        } else if (arg == "--frames" && hasValue) {
            options.frames = std::atoi(argv[++i]);
            if (options.frames < 1 || options.frames > 100000) return Usage();
        } else if (arg == "--title" && hasValue) {
            options.title = argv[++i];
        } else if (arg == "--private" && hasValue) {
            const std::string code = argv[++i];
            if (code.size() != 4 || code.compare(0, 3, "tkv") != 0 || code[3] < '1' || code[3] > '4') return Usage();
            options.privateCode = code[3] - '0';
        } else if (arg == "--classic") {
            options.classic = true;
        } else if (arg == "--tone") {
            options.tone = true;
        } else if (!out && arg[0] != '-') {
            out = argv[i];
        } else {
            return Usage();
        }
    }
    if (!out) return Usage();
    if (options.classic && (options.privateCode < 1 || options.privateCode > 3))
        return Refuse("--classic goes with --private tkv1, tkv2 or tkv3");
    // TKV1 and the classic form hold pictures of 352 x 240 or 288 (NTSC or
    // PAL); TKV2 also D1 pictures of 704 pixels, which the player shows at
    // half their size. Other sizes cannot be written in those forms.
    const bool cif = IsSize(options, 352, 240) || IsSize(options, 352, 288);
    const bool d1 = IsSize(options, 704, 480) || IsSize(options, 704, 576);
    if (options.privateCode == 1 || options.classic) {
        if (!sizeGiven) options.width = 352, options.height = 240;
        else if (!cif)
            return Refuse(options.classic ? "--size: the classic form is 352x240 or 352x288"
                                          : "--size: TKV1 is 352x240 or 352x288");
    } else if (options.privateCode == 2 && !cif && !d1) {
        return Refuse("--size: TKV2 is 352x240, 352x288, 704x480 or 704x576");
    }
    std::string error;
    if (!export_clip::WriteExportClip(out, options, &error)) {
        std::fprintf(stderr, "zr-export-clip: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
