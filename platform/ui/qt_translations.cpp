/*
 * Swaps the application's Qt translator and the fallback font of the drawing families together.
 * Each load first undoes the previous one, so a failed load leaves no translation installed and an
 * empty locale.
 */
#include "platform/ui/qt_translations.h"

#include <QCoreApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace ui {

namespace {

struct Installed {
    std::unique_ptr<QTranslator> translator;
    QString locale;
};

Installed& Current() {
    static Installed installed;
    return installed;
}

// The families the windows' faces resolve to (see ResolveFontFace).
constexpr const char* kDrawnFamilies[] = {"DejaVu Sans", "Liberation Sans"};

}  // namespace

bool LoadQtTranslations(const QString& locale, const QString& font) {
    Installed& current = Current();
    if (current.translator) {
        // Taken out of the application before it is deleted, since Qt holds only a pointer to it.
        QCoreApplication::removeTranslator(current.translator.get());
        current.translator.reset();
        current.locale.clear();
    }
    for (const char* family : kDrawnFamilies) {
        // Dropped first so that fallbacks of earlier languages do not pile up; done before the
        // English return, so `font` applies there too.
        QFont::removeSubstitutions(QString::fromLatin1(family));
        if (!font.isEmpty() && font != QLatin1String(family))
            QFont::insertSubstitution(QString::fromLatin1(family), font);
    }
    if (locale.isEmpty() || locale == QLatin1String("en")) return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (!QCoreApplication::installTranslator(translator.get())) return false;
    // Moving the unique_ptr leaves the translator at the address Qt was given.
    current.translator = std::move(translator);
    current.locale = locale;
    return true;
}

QString LoadedQtTranslation() { return Current().locale; }

}  // namespace ui
