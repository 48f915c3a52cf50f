// The registry's two chains that reach the cloud and the station: name retrieval and the
// commit. Every step runs on the GUI thread in the slot of the signal it waited for; the
// station's module commands refill the lists on DeviceManager's worker meanwhile (setModules),
// so the lists are only ever read here under the registry's mutex, and the rename queue keeps
// addresses, never pointers into a list.

#include "ModulesManager.h"

#include "ApiManager.h"
#include "DeviceManager.h"
#include "LogKey.h"
#include "LogManager.h"
#include "MessageCatalogue.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

// The cloud's answer to a name with characters it does not accept.
constexpr int kNameRefused = 36;

bool nameRefused(bool success, const QVariantMap &error)
{
    return !success && error.value(QStringLiteral("code")).toInt() == kNameRefused;
}

// The default name of a device-type code, or a null text for kinds that have none.
QString defaultName(const QString &type)
{
    const int kind = ModulesManager::moduleKindFromType(type);
    for (const DeviceKind &row : deviceKindTable()) {
        if (row.kind == kind && row.defaultName != 0)
            return QString::fromUtf8(uiText(MessageId(row.defaultName)));
    }
    return QString();
}

} // namespace

QByteArray ModulesManager::stationId() const
{
    return deviceManager ? deviceManager->deviceId(true) : QByteArray();
}

QByteArray ModulesManager::stationSecret() const
{
    return deviceManager ? deviceManager->deviceSecret(true) : QByteArray();
}

void ModulesManager::dropChainConnections()
{
    if (deviceManager)
        disconnect(deviceManager, nullptr, this, nullptr);
    if (apiManager)
        disconnect(apiManager, nullptr, this, nullptr);
}

// ---- name retrieval ----

void ModulesManager::retrieveNames(DeviceManager *dm, ApiManager *api)
{
    dropChainConnections();
    deviceManager = dm;
    apiManager = api;
    connect(apiManager, &ApiManager::completed, this, &ModulesManager::populateMainModuleName);
    apiManager->getDevice(stationId(), stationSecret());
}

void ModulesManager::populateMainModuleName(bool success, QVariantMap data)
{
    if (!apiManager)
        return;
    disconnect(apiManager, nullptr, this, nullptr);
    mainName = QString::fromUtf8(uiText(MsgIndoor));
    mainNameChanged = true;
    const QString nameKey = QStringLiteral("module_name");
    if (success && data.contains(nameKey)) {
        mainName = data.value(nameKey).toString();
        mainNameChanged = false;
    }
    resetIteration();
    nextModuleName();
}

void ModulesManager::populateModuleName(bool success, QVariantMap data)
{
    if (!apiManager)
        return;
    disconnect(apiManager, nullptr, this, nullptr);
    const QByteArray mac = nextModuleMac(true);
    {
        QMutexLocker lock(&mutex);
        for (ModuleEntry &e : stagedModules) {
            if (mac.isNull() || e.mac != mac)
                continue;
            if (success) {
                const QString typeKey = QStringLiteral("type");
                const QString nameKey = QStringLiteral("module_name");
                if (data.contains(typeKey))
                    e.type = data.value(typeKey).toString();
                if (data.contains(nameKey)) {
                    e.name = data.value(nameKey).toString();
                } else {
                    const QString fallback = defaultName(e.type);
                    if (!fallback.isNull())
                        e.name = fallback;
                }
            }
            break;
        }
    }
    nextModuleName();
}

void ModulesManager::nextModuleName()
{
    const QByteArray mac = nextModuleMac(false);
    if (mac.isNull()) {
        ListTexts texts;
        {
            QMutexLocker lock(&mutex);
            texts = listTextsLocked();
        }
        logModules(texts);
        deviceManager = nullptr;
        apiManager = nullptr;
        emit namesRetrieved();
        return;
    }
    ModuleEntry e;
    e.mac = mac;
    connect(apiManager, &ApiManager::completed, this, &ModulesManager::populateModuleName);
    apiManager->getDevice(stationId(), stationSecret(), moduleMacText(e).toLatin1());
}

// ---- commit ----

void ModulesManager::commit(DeviceManager *dm, ApiManager *api)
{
    // A chain that stalled (a dropped station command, a window restart) leaves its state
    // behind; the new commit starts clean.
    dropChainConnections();
    deviceManager = dm;
    apiManager = api;
    removedModules.emplace();
    renameInFlight.clear();
    beginRenameQueue();
    commitDeletionStep();
}

void ModulesManager::commitDeletionStep()
{
    QList<ModuleEntry> committed;
    QList<ModuleEntry> staged;
    {
        QMutexLocker lock(&mutex);
        committed = committedModules;
        staged = stagedModules;
    }
    if (committed.isEmpty()) {
        // Nothing on the station to delete: only the names are left to push (never a
        // delete-all on a station without modules).
        commitRenameStep();
        return;
    }
    if (staged.isEmpty()) {
        if (logManager)
            logManager->log(LogKey::DeleteModule, QVariant(QStringLiteral("ALL")));
        for (const ModuleEntry &e : committed)
            removedModules->append(moduleMacText(e).toLatin1());
        connect(deviceManager, &DeviceManager::rfModulesDeleted, this,
                &ModulesManager::commitDissociateModules);
        deviceManager->rfDeleteAllModules();
        return;
    }
    for (const ModuleEntry &c : committed) {
        const auto found = std::find(staged.cbegin(), staged.cend(), c);
        if (found != staged.cend()) {
            if (found->changed)
                queueRename(c.mac); // once per address, however often this step runs
            continue;
        }
        if (logManager)
            logManager->log(LogKey::DeleteModule, QVariant(moduleMacText(c)));
        connect(deviceManager, &DeviceManager::rfModuleDeleted, this,
                &ModulesManager::commitModuleDeleted);
        deviceManager->rfDeleteModule(c.mac);
        return;
    }
    connect(deviceManager, &DeviceManager::rfGotModules, this,
            &ModulesManager::commitDissociateModules);
    deviceManager->rfGetModules();
}

void ModulesManager::commitModuleDeleted(QByteArray mac)
{
    if (!deviceManager || !removedModules)
        return;
    disconnect(deviceManager, nullptr, this, nullptr);
    ModuleEntry e;
    e.mac = mac;
    removedModules->append(moduleMacText(e).toLatin1());
    removeEntry(mac, &ModulesManager::committedModules);
    commitDeletionStep();
}

void ModulesManager::commitDissociateModules()
{
    if (!deviceManager || !apiManager || !removedModules)
        return;
    dropChainConnections();
    if (removedModules->isEmpty()) {
        commitRenameStep();
        return;
    }
    const QByteArray text = removedModules->takeFirst();
    // The cloud's answer is not examined: a module the cloud no longer knows is gone anyway.
    connect(apiManager, &ApiManager::completed, this, &ModulesManager::commitDissociateModules);
    apiManager->dissociateModule(stationId(), stationSecret(), text);
}

void ModulesManager::commitRenameStep()
{
    ModuleEntry next;
    if (nextRename(next)) {
        renameInFlight = next.mac;
        connect(apiManager, &ApiManager::completed, this,
                qOverload<bool, QVariantMap, QVariantMap>(&ModulesManager::moduleNameChanged));
        apiManager->modifyDeviceName(stationId(), stationSecret(), moduleMacText(next).toLatin1(),
                                     next.name);
        return;
    }
    if (!mainNameChanged) {
        finishCommit(true, QVariantMap());
        return;
    }
    connect(apiManager, &ApiManager::completed, this,
            qOverload<bool, QVariantMap, QVariantMap>(&ModulesManager::commitComplete));
    apiManager->modifyDeviceName(stationId(), stationSecret(), stationId(), mainName);
}

void ModulesManager::moduleNameChanged(bool success, QVariantMap data, QVariantMap error)
{
    Q_UNUSED(data);
    if (!apiManager || !removedModules)
        return;
    disconnect(apiManager, nullptr, this, nullptr);
    const QByteArray mac = renameInFlight;
    renameInFlight.clear();
    if (nameRefused(success, error)) {
        finishCommit(false, error);
        return;
    }
    // A rename refused for another reason, or a failed request, counts as done.
    renameDone(mac);
    commitRenameStep();
}

void ModulesManager::commitComplete(bool success, QVariantMap data, QVariantMap error)
{
    Q_UNUSED(data);
    if (!removedModules)
        return;
    finishCommit(success, error);
}

void ModulesManager::finishCommit(bool success, const QVariantMap &error)
{
    dropChainConnections();
    deviceManager = nullptr;
    apiManager = nullptr;
    removedModules.reset();
    renameInFlight.clear();
    endRenameQueue();
    if (nameRefused(success, error)) {
        emit committed(false);
        return;
    }
    mainNameChanged = false;
    emit committed(true);
}
