// orvalon-wizard: the station setup wizard.
#include <QApplication>

#include "ApplicationEntry.h"

int main(int argc, char **argv)
{
    // Must exist before the startup choices are read: startupMode() takes the executable's path
    // from QCoreApplication, which needs a live application object.
    QApplication application(argc, argv);
    WizardStartup startup;
    startup.localeName = systemLocaleName();
    startup.mode = startupMode();
    startup.settings = DeploymentSettings::fromEnvironment();
    return runWizardApplication(application, startup, WizardServices());
}
