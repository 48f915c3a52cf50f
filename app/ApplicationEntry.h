#pragma once
// The start-up of the wizard application, shared by orvalon-wizard and the simulated setup:
// language, toolkit translation, names, single-instance lock, USB product filter, the window
// and the event loop until the window asks to quit.

#include <QFont>
#include <QString>

#include <functional>

#include "BuildSettings.h"
#include "DeploymentSettings.h"
#include "SingleInstanceLock.h"
#include "StartupChoices.h"
#include "WizardServices.h"

class InstallerWizard;
class OrvalonWizard;
class QApplication;

// takeInstanceLock on path; on any failure the box "The setup wizard is already running!"
// (catalogue rows 44 and 43, Ok, no parent), and for a failure other than a held lock the
// cause on stderr. True when the lock is held.
bool acquireSingleInstanceLock(const QString &path = defaultInstanceLockPath());

// On Linux there is no application-wide menu bar, so nothing is created (the menu's Quit
// action is not offered either).
void installApplicationMenu(QApplication *application, OrvalonWizard *wizard);

// base with, after its own families, the family that draws Chinese characters in the forms
// of the catalogue column's language (Japanese, simplified or traditional Chinese), as the
// font configuration prefers it for that language; base itself for the other columns or when
// no font covers them. Without it the forms follow the system's language, not the texts'.
QFont applicationFontFor(const QFont &base, int catalogueColumn);

struct WizardStartup
{
    QString localeName;       // the system locale's name, systemLocaleName()
    int catalogueColumn = -1; // -1: from localeName (catalogueLanguage); else this column
    WizardMode mode = NormalMode;
    QString lockPath = defaultInstanceLockPath();
    DeploymentSettings settings; // also gives the links inside the catalogue's texts
};

// Runs the wizard on application: the catalogue language and its links, the application and
// organisation names, the toolkit translation, the single-instance lock (its box and 0 when
// another wizard runs; services are then deleted), the product filter in normal mode, the
// window built with services (all null: the production ones, made with startup.settings),
// shown with its first page, quitApp() to the end of the event loop, then the event loop.
// shown, when given, runs once the window is shown (before the event loop). Returns the event
// loop's result.
//
// The window is left undeleted at the end: a helper thread of a page may still be running,
// and a running QThread must never be destroyed.
int runWizardApplication(QApplication &application, const WizardStartup &startup,
                         WizardServices services,
                         const std::function<void(InstallerWizard &)> &shown = {});
