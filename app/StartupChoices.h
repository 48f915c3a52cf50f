#pragma once
// What the system gives the start-up: the catalogue column and the toolkit's own translation
// from the locale, the mode from the executable's path.

#include <QString>

#include "BuildSettings.h"

class QTranslator;

// The catalogue column for a locale name ("fr_FR" as QLocale::name() gives it, "zh_TW.UTF-8",
// "zh_Hant_HK", "C"): a Chinese locale of the traditional script gives the traditional-Chinese
// column; otherwise the column named by the whole name (without its encoding or modifier),
// else the one of its language part (fr_CA French, zh and zh_CN simplified Chinese); anything
// unknown gives English.
int catalogueLanguage(const QString &localeName);

// The system's Qt translations folder (package qt6-translations-l10n).
QString systemTranslationsFolder();

// The toolkit's own translation for a locale name, as a translations folder holds it (the
// system's unless given): that folder + "/qt_" + the full name, its language in lower and its
// territory in upper case (the translator's search falls back from qt_fr_FR to qt_fr, and the
// file brings the qtbase_ file beside it), or the toolkit's one file of each Chinese script:
// qt_zh_TW for every Chinese locale of the traditional script, qt_zh_CN for every other. Only
// for the languages de, es, fr, it, ja, nb, nl, ru, sv and zh (the language part, any case);
// empty for every other locale.
QString qtTranslationBase(const QString &localeName,
                          const QString &folder = systemTranslationsFolder());

// Loads translator with the toolkit's translation for localeName from folder
// (qtTranslationBase; nothing is read for an empty one) and installs it in the application
// whether or not a file was found: an empty translator changes nothing. True when a file was
// loaded. The translator must outlive its installation.
bool installToolkitTranslation(QTranslator &translator, const QString &localeName,
                               const QString &folder = systemTranslationsFolder());

// The system locale's name as the start-up reads it from the environment (LC_ALL, else
// LC_MESSAGES, else LANG; LANGUAGE first where it says more): "zh_TW" for LANG=zh_TW.UTF-8.
QString systemLocaleName();

// The mode of this process: detectWizardMode of the executable's real path (links resolved,
// so a link whose name holds the mode word does not switch it). Needs the application object.
WizardMode startupMode();
