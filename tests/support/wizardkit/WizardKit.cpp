/*
 * Builds the installer window over a simulated station and a fake cloud, and answers its message
 * boxes without a user. The fixture starts the cloud, makes the services from its client settings
 * and hands them to the window, whose waits it then shortens. Boxes reach BoxAnswers::run through
 * the one SafeMessageBox runner, which logs each and picks a button. That runner is shared, so two
 * BoxAnswers must not be alive together.
 */
#include "WizardKit.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>
#include <QStackedWidget>

#include "ApiManager.h"
#include "DeviceManager.h"
#include "LogManager.h"
#include "MfgTestPage.h"
#include "ModulesManager.h"

BoxAnswers::BoxAnswers()
{
    SafeMessageBox::setRunner([this](SafeMessageBox &box) { return run(box); });
}

BoxAnswers::~BoxAnswers()
{
    // The runner's lambda holds a bare this, so it has to be taken out before the object goes.
    SafeMessageBox::setRunner(SafeMessageBox::Runner());
}

void BoxAnswers::answer(const QString &match, int button, Action action)
{
    presets.append(Preset{match, button, std::move(action)});
}

void BoxAnswers::clear()
{
    // The button given to setDefault survives a clear.
    presets.clear();
    log.clear();
}

int BoxAnswers::count(const QString &match) const
{
    int n = 0;
    for (const ShownBox &b : log)
        if (b.text.contains(match) || b.title.contains(match))
            ++n;
    return n;
}

int BoxAnswers::run(SafeMessageBox &box)
{
    // Logged before any action runs, so an action that calls count() or last() already finds its
    // own box.
    log.append(ShownBox{box.icon(), box.windowTitle(), box.text()});
    for (const Preset &p : presets) {
        if (box.text().contains(p.match) || box.windowTitle().contains(p.match)) {
            // A copy: the action may open another box or add presets.
            const Preset chosen = p;
            if (chosen.action)
                chosen.action();
            // Returning here leaves p and the iterators untouched after the action, which may have
            // changed the list. The preset stays and answers later matching boxes too.
            return chosen.button;
        }
    }
    return defaultButton;
}

OrvalonWizard::Timings WizardFixture::testTimings()
{
    OrvalonWizard::Timings t;
    t.closeWaitMs = 300;
    t.releaseWaitMs = 300;
    return t;
}

WizardServices WizardFixture::testServices(const FakeCloud &cloud)
{
    WizardServices s;
    s.api = new ApiManager(cloud.clientSettings());
    s.api->setTransferTimeout(2000);
    // Built in this order because each manager takes the ones made before it.
    s.logManager = new LogManager(QStringLiteral("OrvalonWizard"), 27648);
    s.modulesManager = new ModulesManager(s.logManager);
    s.deviceManager = new DeviceManager(s.logManager, s.modulesManager);
    s.deviceManager->setTimings(DeviceManagerFixture::testTimings());
    s.makeMfgTestPage = [](DeviceManager *dm) { return new MfgTestPage(dm); };
    return s;
}

WizardFixture::WizardFixture(int mode, const simstation_config_t *cfg) : station(cfg)
{
    cloud.listen();
    wizard = std::make_unique<InstallerWizard>(mode, testServices(cloud));
    wizard->setTimings(testTimings());
}

WizardFixture::~WizardFixture()
{
    // The window (and its DeviceManager) goes before the station and the cloud it talks to.
    wizard.reset();
}

bool WizardFixture::waitForPage(const QWidget *page, int ms) const
{
    QDeadlineTimer deadline(ms);
    // The page is compared before the deadline, so a page already current gives true even with ms
    // at 0.
    while (wizard->pages()->currentWidget() != page) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void WizardFixture::postStationLoss()
{
    devices()->setDeviceError(false, 0);
}

void WizardFixture::postInterfaceChange()
{
    devices()->setNetwInterfaceChanged();
}

QString WizardFixture::saveScreenshot(QWidget *widget, const QString &name)
{
    const QString dir = QStringLiteral("/tmp/orvalon-shots");
    if (!widget || !QDir().mkpath(dir))
        return QString();
    // Pending layout changes first (a font change travels up one layout per round).
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents();
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    return widget->grab().save(path) ? path : QString();
}
