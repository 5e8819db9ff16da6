#pragma once
// What the viewer's still printing and still export ask of the main window:
// its texts, its picture display (labels, shown time, shown picture record),
// its information fields, the picture on the screen, the "DVR Time" option,
// the still's name and folder. The main window implements it; tests give
// their own. GUI thread.
#include <cstdint>
#include <string>
#include <vector>

#include <QString>

namespace ui {
class CWnd;
}

namespace tavelo {

class CViewerDisplay;
class CViewerTexts;

class IViewerStillHost {
public:
    virtual CViewerTexts& Texts() = 0;
    virtual CViewerDisplay& Display() = 0;
    // The text an information field shows (camera number, recording mode).
    virtual QString InfoFieldText(int id) = 0;
    // The picture on the screen, top row first, blue, green, red: as drawn
    // (`withBars`), or a letterboxed wide picture at its own size. False
    // when none is shown.
    virtual bool CopyShownPicture(std::vector<uint8_t>& out, int* width, int* height, bool withBars) = 0;
    // Whether "DVR Time" is checked.
    virtual bool RecorderTimeChecked() = 0;
    // The still's name from the shown time (yymmdd_hhmmss) and the folder
    // stills go to (made when missing).
    virtual std::string MakeStillFileName() const = 0;
    virtual std::string GetStillFolder() = 0;
    // The folder the window found its resources in.
    virtual const std::string& StartFolder() const = 0;
    // The window the dialogs belong to.
    virtual ui::CWnd* StillOwner() = 0;

protected:
    ~IViewerStillHost() = default;
};

}  // namespace tavelo
