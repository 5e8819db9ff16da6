#pragma once
// A main window as the still printing and the still export see it: its
// texts, a picture display, the information fields, a picture on the
// screen, the "DVR Time" option, the still's name and folder, with message
// boxes and dialogs answered by the test.
#include "platform/ui/modal_service.h"
#include "tavelo/app/still_host.h"
#include "tavelo/ui/viewer_display.h"
#include "tavelo/ui/viewer_ids.h"
#include "tavelo/ui/viewer_texts.h"
#include "testing/support/file_bytes.h"
#include "testing/support/scoped_env.h"
#include "testing/support/temp_folder.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace stilltest {

inline constexpr char kStillLanguage[] =
    "[MAIN]\nTIME=Date/Time :\nCAMERANUMBER=Camera Number :\nRECODINGMODE=Recording Mode :\nIMAGEPRINT=Image Print\n"
    "[MESSAGE]\nINFO=Information\nSAVEFAIL=Not saved.\nPRINTFAIL=Not printed.\n"
    "[MODE]\nMOTION=Motion\n"
    "[JPEGPREVIEW]\nTITLE=JPEG Saving\nCHANNEL=Channel\nTIME=Time\nSAVEPATH=Save Path\nFILENAME=File Name\n"
    "SAVE=Save\nCANCEL=Cancel\n";

constexpr uint32_t kPictureTime = 1700000000;  // 2023-11-14 22:13:20 UTC

// A top-down BGR picture: the left half `left`, the right half `right`.
inline std::vector<uint8_t> Halves(int w, int h, uint32_t left, uint32_t right) {
    std::vector<uint8_t> p(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = x < w / 2 ? left : right;  // 0xRRGGBB
            uint8_t* px = p.data() + (size_t(y) * w + x) * 3;
            px[0] = uint8_t(c), px[1] = uint8_t(c >> 8), px[2] = uint8_t(c >> 16);
        }
    return p;
}

class FakeStillHost : public tavelo::IViewerStillHost {
public:
    FakeStillHost() {
        std::filesystem::create_directories(folder / "stills");
        std::filesystem::create_directories(folder / "res");
        testutil::WriteBytes(folder / "res/english.ini", kStillLanguage);
        texts.SetLanguageFile(folder / "res/english.ini");
        stillFolder = folder / "stills";
        start = folder.path();
        display.SetRecorderZone(nullptr);
    }
    // The picture on the screen; `bars` rows above and below were added by
    // letterboxing.
    void Show(std::vector<uint8_t> pixels, int w, int h, int bars = 0) {
        picture = std::move(pixels);
        width = w;
        height = h;
        barRows = bars;
    }
    // The panel of a picture of camera `camera` (0-based) at kPictureTime.
    void Describe(uint32_t camera, uint32_t mode = 3) {
        display.ShowExpInfo(kPictureTime, 0, camera, mode);
        fields[tavelo::IDC_CAMERA_NUMBER] = QString::asprintf(" %u", camera + 1);
        fields[tavelo::IDC_RECORDING_MODE] = " Motion";
    }

    tavelo::CViewerTexts& Texts() override { return texts; }
    tavelo::CViewerDisplay& Display() override { return display; }
    QString InfoFieldText(int id) override { return fields[id]; }
    bool CopyShownPicture(std::vector<uint8_t>& out, int* w, int* h, bool withBars) override {
        if (picture.empty()) return false;
        const int bars = withBars ? 0 : barRows;
        const size_t row = size_t(width) * 3;
        out.assign(picture.begin() + long(bars * row), picture.end() - long(bars * row));
        *w = width;
        *h = height - 2 * bars;
        return true;
    }
    bool RecorderTimeChecked() override { return dvrTime; }
    std::string MakeStillFileName() const override { return "231114_221320"; }
    std::string GetStillFolder() override { return stillFolder; }
    const std::string& StartFolder() const override { return start; }
    ui::CWnd* StillOwner() override { return nullptr; }

    testutil::ScopedTz utc{"UTC"};
    testutil::TempFolder folder{"still-host"};
    tavelo::CViewerTexts texts;
    tavelo::CViewerDisplay display{texts};
    std::map<int, QString> fields;
    std::vector<uint8_t> picture;
    int width = 0, height = 0, barRows = 0;
    bool dvrTime = false;
    std::string stillFolder, start;
    ui::CTestModalService service;
};

}  // namespace stilltest
