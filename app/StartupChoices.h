#pragma once
// What the system gives the start-up: the catalogue column and the toolkit's own translation
// from the locale, the mode from the executable's path.

#include <QString>

#include "BuildSettings.h"

// The catalogue column for a locale name as QLocale::name() gives it ("fr_FR", "C"): its
// language part (the letters before "_"), lower-cased. Every Chinese locale thus gives the
// simplified-Chinese column; anything unknown gives English.
int catalogueLanguage(const QString &localeName);

// The toolkit's own translation for a locale name: ":/translations/qt_" + the full name. The
// translator's search falls back from qt_fr_FR to qt_fr.
QString qtTranslationBase(const QString &localeName);

// The mode of this process: detectWizardMode of the executable's real path (links resolved,
// so a link whose name holds the mode word does not switch it). Needs the application object.
WizardMode startupMode();
