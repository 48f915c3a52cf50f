#include "ApplicationEntry.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMessageBox>
#include <QTranslator>

#include <cstdio>
#include <cstring>

#include <fontconfig/fontconfig.h>

#include "ApiManager.h"
#include "DeviceManager.h"
#include "InstallerWizard.h"
#include "LogManager.h"
#include "MfgTestPage.h"
#include "MessageCatalogue.h"
#include "ModulesManager.h"
#include "SafeMessageBox.h"
#include "hid_transport.h"

bool acquireSingleInstanceLock(const QString &path)
{
    const LockResult r = takeInstanceLock(QFile::encodeName(path));
    if (r.outcome == LockOutcome::Taken)
        return true; // r.fd stays open: it holds the lock until the process ends

    if (r.outcome != LockOutcome::Held) {
        const QByteArray where = QFile::encodeName(path);
        std::fprintf(stderr, "cannot take the lock %s: %s\n", where.constData(),
                     r.outcome == LockOutcome::NotRegularFile ? "not a regular file"
                                                              : std::strerror(r.error));
    }
    SafeMessageBox::critical(nullptr, QString::fromUtf8(uiText(MessageId(44))),
                             QString::fromUtf8(uiText(MessageId(43))), nullptr, QMessageBox::Ok);
    return false;
}

namespace {

// The font configuration's language of a catalogue column whose texts hold Chinese
// characters; empty for the others.
QByteArray hanLanguage(int catalogueColumn)
{
    if (catalogueColumn < 0 || catalogueColumn >= LanguageCount)
        return QByteArray();
    const QByteArray name = QByteArray(languageNames[catalogueColumn]).toLower();
    if (name.startsWith("ja"))
        return QByteArrayLiteral("ja");
    if (name.startsWith("zh"))
        return QByteArray(name).replace('_', '-'); // zh-cn, zh-tw
    return QByteArray();
}

// The family the font configuration matches for family in language lang, among the fonts
// that hold a common Chinese character; empty when none.
QString hanFamily(const QString &family, const QByteArray &lang)
{
    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return QString();
    const QByteArray familyName = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8 *>(familyName.constData()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8 *>(lang.constData()));
    FcCharSet *han = FcCharSetCreate();
    FcCharSetAddChar(han, 0x6C14); // 气, in every Chinese and Japanese font
    FcPatternAddCharSet(pattern, FC_CHARSET, han);
    FcCharSetDestroy(han);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    QString out;
    if (match) {
        FcCharSet *covered = nullptr;
        FcChar8 *name = nullptr;
        if (FcPatternGetCharSet(match, FC_CHARSET, 0, &covered) == FcResultMatch &&
            FcCharSetHasChar(covered, 0x6C14) &&
            FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
            out = QString::fromUtf8(reinterpret_cast<const char *>(name));
        FcPatternDestroy(match);
    }
    return out;
}

} // namespace

QFont applicationFontFor(const QFont &base, int catalogueColumn)
{
    const QByteArray lang = hanLanguage(catalogueColumn);
    if (lang.isEmpty())
        return base;
    // The family actually drawn first: a generic name ("Sans Serif") matches no font of its
    // own, so in a list it would hand the Latin text to the Chinese font as well.
    const QString drawn = QFontInfo(base).family();
    const QString han = hanFamily(drawn, lang);
    QStringList families = base.families();
    if (families.isEmpty() || !QFontDatabase::hasFamily(families.first()))
        families = QStringList{drawn};
    if (han.isEmpty() || families.contains(han))
        return base;
    families << han;
    QFont font = base;
    font.setFamilies(families);
    return font;
}

void installApplicationMenu(QApplication *application, OrvalonWizard *wizard)
{
    // The menu bar without a parent is the application-wide one only on macOS; Linux desktops
    // have none, and a window of this wizard carries no menu.
    Q_UNUSED(application);
    Q_UNUSED(wizard);
}

int runWizardApplication(QApplication &application, const WizardStartup &startup,
                         WizardServices services,
                         const std::function<void(InstallerWizard &)> &shown)
{
    // The catalogue is set up before any thread exists (its texts are read from every thread
    // afterwards). C strings are UTF-8 in Qt 6 already.
    // Without these settings the welcome page only ever sees an unreachable cloud: the cause is
    // said once, where whoever started the wizard looks.
    const QString notice = startup.settings.missingCloudSettingsNotice();
    if (startup.mode == NormalMode && !notice.isEmpty())
        std::fprintf(stderr, "%s\n", notice.toLocal8Bit().constData());
    const int column = startup.catalogueColumn >= 0 ? startup.catalogueColumn
                                                    : catalogueLanguage(startup.localeName);
    setLanguage(column);
    // Chinese characters in the forms of the texts' language, whatever the system's.
    QApplication::setFont(applicationFontFor(QApplication::font(), column));
    setLinkTargets(CatalogueLinks{startup.settings.supportUrl, webAppUrl(startup.settings),
                                  startup.settings.signupUrl});
    QCoreApplication::setApplicationName(QString::fromUtf8(uiText(MsgWizardTitle)));
    QCoreApplication::setOrganizationName(QStringLiteral("Orvalon"));
    QGuiApplication::setDesktopFileName(QStringLiteral("orvalon-wizard"));

    QTranslator translator;
    (void)installToolkitTranslation(translator, startup.localeName);

    if (!acquireSingleInstanceLock(startup.lockPath)) {
        // No window adopts the services: they go here (the station worker never started).
        delete services.deviceManager;
        delete services.modulesManager;
        delete services.logManager;
        delete services.api;
        return 0;
    }
    if (startup.mode == NormalMode)
        hid_select_products_1_9();

    if (!services.api && !services.logManager && !services.modulesManager &&
        !services.deviceManager)
        services = WizardServices::createDefault(QStringLiteral("OrvalonWizard"), startup.settings);
    if (!services.makeMfgTestPage)
        services.makeMfgTestPage = [](DeviceManager *dm) { return new MfgTestPage(dm); };
    auto *wizard = new InstallerWizard(startup.mode, services, nullptr);
    installApplicationMenu(&application, wizard);
    wizard->show();
    // exit(), not quit(): Qt 6's quit() first asks every window to close, and this window
    // refuses every close event (it starts the orderly close instead), so quit() would be
    // refused and the event loop would never end.
    QObject::connect(wizard, &OrvalonWizard::quitApp, &application,
                     [] { QCoreApplication::exit(0); });
    if (shown)
        shown(*wizard);
    const int rc = application.exec();
    // The close let the station go on a teardown thread; the session close it sends would be
    // cut off by the end of the process.
    constexpr int kTeardownWaitMs = 2500;
    if (!wizard->devices()->awaitTeardowns(kTeardownWaitMs))
        std::fprintf(stderr, "the station connection was still closing at exit\n");
    application.removeTranslator(&translator);
    return rc;
}
