/*
 * Finds the language row of an identifier and reads the pane's texts from section PLAYBACK of that
 * row's file. Load returns them by value, so the file object lives only during the call.
 */
#include "libs/playback/pane_texts.h"

#include "common/language/language_table.h"
#include "imports/yarrik/config_file_io.h"
#include "platform/win/text_codec.h"

namespace playback {

namespace {

QString Read(CConfigFileIO& file, std::u16string_view key, std::u16string_view fallback) {
    const std::u16string text = file.IniFileReadStringEx(u"PLAYBACK", key, fallback);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString LanguageFileOf(int langId) { return QString::fromUtf8(zr::LanguageRowFor(langId).file); }

PaneTexts PaneTexts::Load(int langId) {
    CConfigFileIO file;
    file.m_strFileName = win::Utf8ToUtf16(zr::LanguageRowFor(langId).file);
    PaneTexts texts;
    texts.speed = Read(file, u"ID_PLAYBACK_SPEED", u"");
    texts.camera = Read(file, u"ID_PLAYBACK_CAMERA", u"");
    texts.noCamera = Read(file, u"ID_PLAYBACK_NOCAMERA", u"");
    texts.channel = Read(file, u"ID_PLAYBACK_CHANNEL", u"Channel");
    texts.selectAll = Read(file, u"ID_PLAYBACK_SELECTALL", u"");
    texts.page = Read(file, u"ID_PLAYBACK_PAGE", u"");
    // A translation without this key shows the fallback, as the German pane does in its label
    // "Kamera 01 : Backup".
    texts.backup = Read(file, u"ID_PLAYBACK_BACKUP", u"Backup");
    return texts;
}

}  // namespace playback
