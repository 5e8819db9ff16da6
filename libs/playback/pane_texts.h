#pragma once
// The pane's texts, read once from the language file of its language
// identifier (section PLAYBACK).
#include <QString>

namespace playback {

struct PaneTexts {
    QString speed;
    QString camera;
    QString noCamera;
    QString channel;
    QString selectAll;
    QString page;
    QString backup;

    // The language file of `langId` (English for identifiers not listed).
    static PaneTexts Load(int langId);
};

// The language file of a language identifier, Windows-style and relative to
// the working folder.
QString LanguageFileOf(int langId);

}  // namespace playback
