#pragma once
// The four service objects the wizard window owns for the whole run. The application builds
// the real ones (createDefault); tests build their own (a DeviceManager over the simulated
// station, an ApiManager pointed at the fake cloud) and hand them over the same way.

#include <QString>

#include <functional>

class ApiManager;
class DeviceManager;
class LogManager;
class MfgTestPage;
class ModulesManager;
struct DeploymentSettings;

struct WizardServices
{
    ApiManager *api = nullptr;
    LogManager *logManager = nullptr;
    ModulesManager *modulesManager = nullptr;
    DeviceManager *deviceManager = nullptr;
    // Builds the manufacturing-test page (its library sits beside this one, so the application
    // hands it in); without it a manufacturing-mode window has no test page.
    std::function<MfgTestPage *(DeviceManager *)> makeMfgTestPage;

    // The production services: an ApiManager with these settings, the statistics log named
    // appName with the build number, an empty module registry, and a DeviceManager writing
    // into both. None has a parent; the window adopts them.
    static WizardServices createDefault(const QString &appName, const DeploymentSettings &settings);
    // given with each null member replaced by the production one, built as createDefault
    // does (the ApiManager from settings, or from the environment when settings is null).
    static WizardServices withDefaults(WizardServices given, const QString &appName,
                                       const DeploymentSettings *settings = nullptr);
};
