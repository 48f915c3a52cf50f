// DeviceManager over the cloud side's statistics log and module registry. Defined here, beside
// the two classes, so that the station library itself needs neither of them.
#include "DeviceManager.h"
#include "LogManager.h"
#include "ModulesManager.h"

DeviceManager::DeviceManager(LogManager *log, ModulesManager *modules, QObject *parent)
    : DeviceManager(static_cast<StatisticsSink *>(log), static_cast<ModuleListStore *>(modules),
                    parent)
{}
