#pragma once
// Qt's own texts (the file and folder pickers, the standard buttons, the
// edit fields' context menus) in the language the program shows, from the
// translations Qt installs (qtbase_<locale>.qm in Qt's translation folder).
#include "platform/win/zr_export.h"

#include <QString>

namespace ui {

// Replaces the Qt translation in use by that of `locale` ("de", "zh_CN");
// English ("en" or any locale Qt has no translation of) leaves Qt's own
// texts. `font` becomes the fallback family of the faces the windows draw
// with, for the characters of the language's script that they lack. True
// when a translation is now installed.
ZR_EXPORT bool LoadQtTranslations(const QString& locale, const QString& font);

// The locale whose translation is installed; empty when none is.
ZR_EXPORT QString LoadedQtTranslation();

}  // namespace ui
