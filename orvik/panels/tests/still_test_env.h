#pragma once
// Ground of the still-export and protect dialog tests: the panel tests' core
// objects, a frame pool with the tile's picture, the engine's and display's
// words as fields, an export folder of the test's own, and the dialog run
// through the test modal service.
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "imports/yarrik/config_file_io.h"
#include "common/media/frame_pool.h"
#include "orvik/panels/still_host.h"
#include "orvik/panels/tests/panel_test_env.h"
#include "testing/support/file_bytes.h"
#include "testing/support/language_folder.h"
#include "testing/support/scoped_env.h"
#include "testing/support/scoped_export_root.h"
#include "testing/support/screenshot.h"

namespace stilltest {

class StillHost : public orvik::IStillHost {
public:
    explicit StillHost(paneltest::Core& core) : m_core(core) { pool.Allocate(); }

    media::CFramePool pool;
    bool hasPool = true;
    int pal = 1;
    uint32_t playTime = 0;
    uint32_t lastRecordedFlag = 0;
    CConfigFileIO texts;
    // The folder picker's answer (none: cancelled), and what it was asked.
    std::optional<QString> browseAnswer;
    QString browseCaption, browsePrompt, browseInitial;

    orvik::CSiteInfo& GetSiteStore() override { return *m_core.store; }
    orvik::CServerControl& GetServerControl() override { return m_core.control; }
    CConfigFileIO& GetConfigFileIO() override { return texts; }
    media::CFramePool* GetFramePool() override { return hasPool ? &pool : nullptr; }
    int GetPlayPalFlag() const override { return pal; }
    uint32_t GetPlayTime() const override { return playTime; }
    uint32_t GetLastRecordedFlag() const override { return lastRecordedFlag; }
    bool BrowseFolder(const QString& caption, const QString& prompt, const QString& initial, ui::CWnd*,
                      QString* chosen) override {
        browseCaption = caption;
        browsePrompt = prompt;
        browseInitial = initial;
        if (!browseAnswer) return false;
        *chosen = *browseAnswer;
        return true;
    }

    // A planar 4:2:0 picture of w x h for the tile: a dark grey ramp, so
    // that white text shows on it.
    void StorePicture(int tile, int w, int h, uint32_t time, uint32_t flag = 1) {
        uint8_t* buffer = pool.GetWorkBuffer(1);
        const size_t luma = size_t(w) * size_t(h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) buffer[size_t(y) * w + x] = uint8_t(32 + (x * 48) / std::max(1, w));
        std::memset(buffer + luma, 128, luma / 2);
        pool.Store(1, tile, uint32_t(w), uint32_t(h), flag, time);
    }

private:
    paneltest::Core& m_core;
};

// A working folder with the pictures the dialogs draw without a picture
// and the English texts; UTC as local time.
class StillGround {
public:
    StillGround() : exportRoot(work / "exports"), host(core) {
        namespace fs = std::filesystem;
        const fs::path data = fs::path(ZR_SOURCE_DIR) / "data/Image";
        fs::create_directories(fs::path(work.path()) / "Image");
        for (const char* name : {"NoSignal.bmp", "displayback.bmp"})
            fs::copy_file(data / name, fs::path(work.path()) / "Image" / name);
        testutil::InstallEnglishLanguage(work.path());
        host.texts.m_strFileName = u"Language\\English.ini";
    }

    testutil::ScopedTz tz{"UTC"};
    testutil::WorkingFolder work;
    ui::CTestModalService modal;
    paneltest::Core core;  // first: it points the process at the test settings
    testutil::ScopedExportRoot exportRoot;
    StillHost host;
    paneltest::ViewStandIn view;
};

}  // namespace stilltest
