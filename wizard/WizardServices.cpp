/*
 * Fills the empty slots of a service set with newly allocated production objects; createDefault
 * takes the same path, starting from an empty set.
 */
#include "WizardServices.h"

#include "ApiManager.h"
#include "BuildSettings.h"
#include "DeploymentSettings.h"
#include "DeviceManager.h"
#include "LogManager.h"
#include "ModulesManager.h"

WizardServices WizardServices::createDefault(const QString &appName,
                                             const DeploymentSettings &settings)
{
    return withDefaults(WizardServices(), appName, &settings);
}

WizardServices WizardServices::withDefaults(WizardServices given, const QString &appName,
                                            const DeploymentSettings *settings)
{
    if (!given.api)
        given.api = settings ? new ApiManager(*settings) : new ApiManager;
    if (!given.logManager)
        given.logManager = new LogManager(appName, buildNumber());
    // Order matters from here: the registry takes whichever log the set now holds, given or new,
    // and the device manager below takes both.
    if (!given.modulesManager)
        given.modulesManager = new ModulesManager(given.logManager);
    if (!given.deviceManager)
        given.deviceManager = new DeviceManager(given.logManager, given.modulesManager);
    return given;
}
