// The configuration sheet of every player plug-in, as a user opens it with
// zr-decoder-config: found by its name, the sheet with its About page, closed
// with the mouse; and the command's answers to names it does not know.
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filters/config_sheet/config_sheet.h"
#include "platform/ui/modal_service.h"
#include "testing/support/command_run.h"
#include "testing/support/screenshot.h"
#include "tools/zr-decoder-config/plugin_pages.h"

namespace {

using zr_filters::CConfigurationSheet;

// Runs the real lookup and the real sheet for a table of plug-ins, then the built command as a
// separate process. In the first test the onDialog callback receives the sheet while
// ShowConfigurationSheet is still running, inspects it and clicks a button; the value
// ShowConfigurationSheet returns then tells which button ended it. The second test uses the same
// table as the list of names the command must print for an unknown plug-in.
struct PluginCase {
    const char* name;  // as the user names it
    const char* deliverable;
    const char* caption;
    const char* text;
    bool icon;
};

// The names take different routes through the lookup: tk25xx_video matches only without regard to
// case, tps4555videodec is an element, libgsttk9855video.so is a whole file name and
// gsttk25xxaudio a file stem.
const PluginCase kPlugins[] = {
    {"ZR_Security", "ZR_Security", "Video Decoder Configuration", "ZR Security Video Decoder", false},
    {"tk25xx_video", "TK25XX_Video", "Video Decoder Configuration", "TK25XX H.264 Video Decoder", false},
    {"tps4555videodec", "TPS4555_Video", "Video Decoder Configuration", "TPS4555 series Video Decoder", false},
    {"libgsttk9855video.so", "TK9855_Video", "Video Decoder Configuration", "TK9855 MPEG-4 Video Decoder", false},
    {"TK68XX_Video", "TK68XX_Video", "Video Decoder Configuration", "TK6857 H.264 Video Decoder", false},
    {"TK9855_Audio", "TK9855_Audio", "Audio Decoder Configuration", "TK9855 Audio Decoder", true},
    {"gsttk25xxaudio", "TK25XX_Audio", "Audio Decoder Configuration", "TK25XX Audio Decoder", false},
    {"tk68xxaudiodec", "TK68XX_Audio", "Audio Decoder Configuration", "TK68XX Audio Decoder", false},
};

// As the user sees it: the sheet on the screen, a button clicked with the mouse.
void ClickButton(ui::CDialog& dialog, int id) {
    // The widget has to be on the screen and its pending events handled before it can count as
    // visible and take a click.
    dialog.ShowWindow(ui::SW_SHOW);
    QApplication::processEvents();
    ui::CWnd* button = dialog.GetDlgItem(id);
    // A failed ASSERT leaves only this helper; the callback that called it carries on to its own
    // return.
    ASSERT_NE(button, nullptr);
    QWidget* widget = button->GetWidget();
    ASSERT_TRUE(widget && widget->isVisible() && widget->isEnabled());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

TEST(DecoderConfig, EveryPlugInShowsItsSheetWithItsAboutPage) {
    for (const PluginCase& c : kPlugins) {
        SCOPED_TRACE(c.name);
        decoder_config::FoundPage found;
        std::vector<std::string> known;
        std::string error;
        // This has to stop the test, because found.page is dereferenced right after it.
        ASSERT_TRUE(decoder_config::FindAboutPage(c.name, &found, &known, &error)) << error;
        EXPECT_STREQ(found.page->deliverable, c.deliverable);

        ui::CTestModalService service;
        // Set inside the callback and checked after the sheet closes; without it, a callback that
        // never ran would skip its checks unnoticed.
        bool seen = false;
        service.onDialog = [&](ui::CDialog& dialog) {
            // The cast to a reference throws std::bad_cast if the dialog is of another type, so no
            // null check follows.
            auto& sheet = dynamic_cast<CConfigurationSheet&>(dialog);
            seen = true;
            EXPECT_EQ(sheet.GetWindowText().toStdString(), c.caption);
            QString text;
            EXPECT_EQ(sheet.Tabs().GetItemCount(), 1);
            EXPECT_EQ(sheet.Tabs().GetItemText(0).toStdString(), "About");
            sheet.Page().GetDlgItemText(zr_filters::IDC_ABOUT_TEXT, text);
            EXPECT_EQ(text.toStdString(), c.text);
            EXPECT_EQ(sheet.Page().GetDlgItem(zr_filters::IDC_ABOUT_ICON) != nullptr, c.icon);
            // The text fits its place on the page, and the page the sheet.
            QWidget* label = sheet.Page().GetDlgItem(zr_filters::IDC_ABOUT_TEXT)->GetWidget();
            // The advance is the width of the text on a single line, so a caption that would need
            // wrapping or clipping fails here.
            EXPECT_LE(label->fontMetrics().horizontalAdvance(text), label->width());
            EXPECT_TRUE(sheet.GetWidget()->rect().contains(sheet.Page().GetWidget()->geometry()));
            EXPECT_FALSE(sheet.ApplyButton().IsWindowEnabled()) << "nothing to apply";
            sheet.ShowWindow(ui::SW_SHOW);
            QApplication::processEvents();
            testutil::SaveScreenshot(sheet.m_hWnd, QString("decoder-config-") + c.deliverable);
            ClickButton(sheet, ui::IDOK);
            // The value returned is the opposite of the button clicked, so the 1 expected below
            // has to come from the click.
            return ui::IDCANCEL;  // the click ended it already
        };
        EXPECT_EQ(zr_filters::ShowConfigurationSheet(*found.page), 1) << "closed with OK";
        EXPECT_TRUE(seen);

        // The same page is shown a second time with the buttons swapped: Cancel is clicked, IDOK
        // returned, and 0 expected.
        service.onDialog = [&](ui::CDialog& dialog) {
            ClickButton(dialog, ui::IDCANCEL);
            return ui::IDOK;
        };
        EXPECT_EQ(zr_filters::ShowConfigurationSheet(*found.page), 0) << "closed with Cancel";
    }
}

TEST(DecoderConfig, TheCommandRefusesWhatIsNoPlugIn) {
    const testutil::CommandRun unknown = testutil::RunCommand("./zr-decoder-config TK00_Video");
    EXPECT_EQ(unknown.status, 2) << unknown.out;
    EXPECT_NE(unknown.out.find("zr-decoder-config: no player plug-in named 'TK00_Video'"), std::string::npos)
        << unknown.out;
    // An unknown name makes the lookup go through all the folders, so each plug-in of the table
    // must be in the printed list.
    for (const PluginCase& c : kPlugins) EXPECT_NE(unknown.out.find(c.deliverable), std::string::npos) << unknown.out;

    // This library loads but offers no valid About page, so the message comes from the page check
    // and not from the loader. The slash makes the status 1.
    const testutil::CommandRun notOurs = testutil::RunCommand("./zr-decoder-config ./libzrwin.so");
    EXPECT_EQ(notOurs.status, 1) << notOurs.out;
    EXPECT_NE(notOurs.out.find("is no player plug-in of this suite"), std::string::npos) << notOurs.out;

    // No operand, an unknown option and one operand too many all end with the usage text and
    // status 2.
    for (const char* args : {"", "--bogus-opt", "TK68XX_Video TK9855_Audio"}) {
        const testutil::CommandRun bad = testutil::RunCommand(std::string("./zr-decoder-config ") + args);
        EXPECT_EQ(bad.status, 2) << args;
        EXPECT_NE(bad.out.find("usage: zr-decoder-config PLUG-IN"), std::string::npos) << args << bad.out;
    }
}

}  // namespace
