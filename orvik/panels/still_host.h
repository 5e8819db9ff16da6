#pragma once
// What the still-image export and the protect dialog ask of the main frame:
// the site store and facade, the language texts, the tiles' newest pictures,
// the playback engine's video standard and play time, the display's record
// word, and the program's folder picker. The main frame implements it; tests
// use their own. GUI thread only.
#include <cstdint>

#include <QString>

class CConfigFileIO;

namespace ui {
class CWnd;
}

namespace media {
class CFramePool;
}  // namespace media

namespace orvik {

class CSiteInfo;
class CServerControl;

class IStillHost {
public:
    virtual CSiteInfo& GetSiteStore() = 0;
    virtual CServerControl& GetServerControl() = 0;
    // The reader of the current language file.
    virtual CConfigFileIO& GetConfigFileIO() = 0;
    // The pool of the tiles' newest pictures; null when there is none yet.
    virtual media::CFramePool* GetFramePool() = 0;
    // The playback engine's video standard of the last stamped frame: 1 PAL, 0 NTSC.
    virtual int GetPlayPalFlag() const = 0;
    // The playback engine's current play time (seconds since 1970).
    virtual uint32_t GetPlayTime() const = 0;
    // The frame flag of the last recorded picture the display showed; 0 until one was.
    virtual uint32_t GetLastRecordedFlag() const = 0;
    // The program's folder picker; true with the confirmed folder.
    virtual bool BrowseFolder(const QString& caption, const QString& prompt, const QString& initialFolder,
                              ui::CWnd* owner, QString* chosen) = 0;

protected:
    ~IStillHost() = default;
};

}  // namespace orvik
