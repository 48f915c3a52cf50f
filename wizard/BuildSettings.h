#pragma once
// Values fixed for the run: the build number, the addresses built from the deployment
// settings, the manufacturing-mode word and test, the operating-system text for the
// statistics, and the desktop shortcut left at the end of the setup.

#include <QString>
#include <QUrl>

struct DeploymentSettings;

enum WizardMode {
    NormalMode = 0,
    MfgMode = 1,
};

int buildNumber(); // 27648

// "https://" + web-application host + "/app/station": the user's station page.
QString webAppUrl(const DeploymentSettings &settings);
// "https://" + web-application host + "/settings/download?addstation=true".
QString downloadUrl(const DeploymentSettings &settings);
// "https://" + firmware host + "/OrvalonWizard_MinVersion.txt".
QUrl minVersionUrl(const DeploymentSettings &settings);

// The word in the executable's path that selects the manufacturing-test mode.
extern const QString mfgModeWord;

// MfgMode when applicationFilePath contains mfgModeWord (case-sensitive), else NormalMode.
WizardMode detectWizardMode(const QString &applicationFilePath);

// The running system for the statistics key "System": distribution name and kernel version.
QString osVersionText();

// Writes the desktop shortcut to url (UTF-8) into the user's Desktop folder, named by the
// catalogue's row 60 in the current language. A missing Desktop folder is created first; a
// shortcut that still cannot be written is logged ("wizard.shortcut") and nothing is shown.
// The shortcut is a desktop entry of type Link
// (what Linux file managers and desktops open), written by writeDesktopShortcut with the
// Desktop folder and the icon folder (the generic data folder + "/OrvalonWizard") of the
// user. Some desktops (GNOME's desktop icons) show such an entry as a link only once the user
// has allowed launching it from its menu; file managers open it at once.
void createDesktopShortcut(const char *url);

// The writer behind createDesktopShortcut, with what it reads from the system given.
// Writes desktopDir + "/" + name + ".desktop" (every '/' of name replaced by '-') in one
// step (a half-written file never appears; an existing file is replaced): a desktop entry
// "[Desktop Entry]" with Version=1.0, Type=Link, Name=name, URL=url and, when the icon could
// be kept there, Icon= the absolute path of a copy of the application icon in iconDir (the
// folder is made when missing). Values are escaped by the desktop-entry rules. Returns the
// path written, or an empty string when nothing was written: desktopDir missing or not
// writable, url not a valid address. desktopDir is never created.
QString writeDesktopShortcut(const QString &desktopDir, const QString &iconDir, const QString &name,
                             const QString &url);
