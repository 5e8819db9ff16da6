// The viewer started in each of its fifteen languages with the shipped res
// files: caption, every menu entry, the labels of the panel and the
// playback tips have their texts; the German, Japanese and Russian windows
// are photographed.
#include "tavelo/app/tests/viewer_fixture.h"
#include "tavelo/ui/viewer_ids.h"
#include "tavelo/ui/viewer_language.h"
#include "testing/support/menu_texts.h"
#include "testing/support/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace tavelo;
using namespace viewertest;

// The width of a check box's box and the gap before its text.
constexpr int kCheckBoxRoom = 22;

TEST(ViewerLanguages, EveryLanguageStartsWithEveryText) {
    const std::filesystem::path shipped = ZR_SOURCE_DIR "/data/res";
    for (const zr::LanguageRow& language : ViewerLanguages()) {
        SCOPED_TRACE(language.ownFile);
        ViewerFixture f;
        for (const auto& entry : std::filesystem::directory_iterator(shipped))
            if (entry.path().extension() == ".ini")
                std::filesystem::copy_file(entry.path(), f.folder / "res" / entry.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing);
        std::ofstream(f.folder / "Tavelo.ini") << "[Language]\nLanguage=" << language.index << "\n";
        f.Open();

        EXPECT_FALSE(f.viewer->GetWindowText().isEmpty());
        EXPECT_EQ(testutil::EmptyMenuEntries(f.viewer->Menu()), std::vector<std::string>{}) << "entries without text";
        // Every label fits its control (a check box leaves room for its box).
        for (int id : {IDC_CONTROL_GROUP, IDC_OPTION_GROUP, IDC_WATERMARK_CHECK, IDC_VIDEO_INFO_GROUP,
                       IDC_FILE_NAME_LABEL, IDC_TIME_LABEL, IDC_VIDEO_FORMAT_LABEL, IDC_CAMERA_NUMBER_LABEL,
                       IDC_RECORDING_MODE_LABEL, IDC_DVR_TIME_CHECK, IDC_SPEED_LABEL}) {
            const QString text = f.viewer->GetDlgItemText(id);
            EXPECT_FALSE(text.trimmed().isEmpty()) << id;
            const QWidget* w = f.viewer->GetDlgItem(id)->GetWidget();
            const int box = id == IDC_WATERMARK_CHECK || id == IDC_DVR_TIME_CHECK ? kCheckBoxRoom : 0;
            EXPECT_LE(w->fontMetrics().horizontalAdvance(text) + box, w->width()) << id << " " << text.toStdString();
        }
        for (int id : {IDC_PLAY, IDC_PAUSE, IDC_STOP, IDC_FIRST, IDC_END, IDC_REVERSE_PLAY, IDC_PREV, IDC_NEXT})
            EXPECT_FALSE(f.viewer->GetDlgItem(id)->GetWidget()->toolTip().isEmpty()) << id;

        const std::string file = language.file;
        if (file == "german.ini" || file == "japanese.ini" || file == "russian.ini") {
            f.viewer->ShowWindow(ui::SW_SHOW);
            f.Pump();
            testutil::SaveScreenshot(f.viewer->m_hWnd,
                                     QString::fromStdString("tavelo-" + file.substr(0, file.find('.'))));
        }
    }
}

}  // namespace
