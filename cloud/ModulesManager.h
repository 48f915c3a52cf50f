#pragma once
// The registry of the radio modules paired with the station, and the device-kind table.
//
// Two lists of ModuleEntry: the committed list mirrors the module list last read from the
// station (configuration item 12), in the station's order; the staged list is a working copy
// of it, one entry per committed module, that keeps names, device types and the changed flag
// across refills for modules that stay.
//
// Threads: setModules runs on DeviceManager's worker thread, everything else on the GUI
// thread. One non-recursive mutex guards the lists, the walk index and the rename queue, and
// is held only for list work: the statistics log is written and updated() is emitted after it
// is released, so a receiver may call back into the registry. Readers see either the lists
// before a refill or after it, never a half-built one.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "ModuleListStore.h"

class ApiManager;
class DeviceManager;
class LogManager;

// One radio module of the registry. Two entries are equal when their addresses are.
struct ModuleEntry
{
    QByteArray mac;           // the module's 6-byte radio address, raw bytes
    unsigned char hwType = 0; // hardware-type code, byte 6 of the station's module record
    QString name;             // null until a name is set
    QString type;             // device-type code text such as "OVModule1"; empty until set
    bool changed = false;     // the name is to be pushed by the commit

    bool operator==(const ModuleEntry &other) const { return mac == other.mac; }
    bool operator!=(const ModuleEntry &other) const { return mac != other.mac; }
};

// Six zero bytes, kind 9, empty name.
extern const ModuleInfo emptyModuleInfo;

// One row of the device-kind table.
struct DeviceKind
{
    int kind;
    const char *type;             // device-type code
    QList<unsigned char> hwTypes; // hardware-type codes of the row
    int defaultName;              // MessageId of the default name, 0 for none
};

// The rows for kinds 0 to 7, in kind order. Kind 8 is "no row, hardware-type code 7", kind 9
// every other case.
const QList<DeviceKind> &deviceKindTable();

class ModulesManager : public QObject, public ModuleListStore
{
    Q_OBJECT
public:
    // Size of one station module record: bytes 0-5 the address, byte 6 the hardware type.
    static constexpr int RecordSize = 10;
    static constexpr int MacSize = 6;
    static constexpr int KindUnknownHw7 = 8;
    // KindUnknown (9) comes with ModuleListStore.

    // Empty lists, then setModules(entries, count); log may be null (nothing is logged).
    explicit ModulesManager(LogManager *log, QObject *parent = nullptr,
                            const unsigned char *entries = nullptr, int count = 0);
    ~ModulesManager() override;

    // Replaces the committed list by count records of RecordSize bytes at entries and
    // re-stages it: each committed entry takes name, type and changed from the first staged
    // entry of its address not yet taken (so two equal addresses in one read stay two
    // entries); staged entries whose module left are dropped. Resets the walk, logs both lists
    // as "ExistingModule" records, then emits updated(). A negative count, or a null entries
    // with a positive count, counts as no records. Worker thread.
    void setModules(const unsigned char *entries, int count) override;

    // The module walk over the committed list (one cursor shared by all readers).
    void resetIteration() override;
    // The raw address at the cursor, then the cursor moves on when advance; a null array
    // (and no move) past the end.
    QByteArray nextModuleMac(bool advance) override;
    // moduleKind of the committed entry at the cursor; 9 past the end.
    int currentModuleKind() const override;

    // Appends one ModuleInfo per staged entry, in staged order; returns out.size().
    int moduleInfoList(QList<ModuleInfo> &out) const override;

    // The kind of the first table row whose type equals type and whose hardware-type codes
    // hold hwType; else 8 for hwType 7, else 9.
    static int moduleKind(const QString &type, unsigned char hwType);
    // The kind of the row with that type (0 to 7), 9 for any other text; never 8.
    static int moduleKindFromType(const QString &type);
    static bool isStationFamilyKind(int kind); // kinds 0 to 4
    static bool isPlugFamilyKind(int kind);    // kinds 5 and 6
    // The bytes up to the first zero byte, as UTF-8 text.
    static QString zeroTerminatedText(const QByteArray &bytes);

    const QString &mainModuleName() const;
    void setMainModuleName(const QString &name);
    // Every staged entry of that address whose name differs takes name and is marked changed.
    void renameModule(const QByteArray &mac, const QString &name);
    // Removes the first staged entry of that address (if any), logs both lists, then emits
    // updated().
    void removeModule(const QByteArray &mac);
    // True when the address is staged; otherwise true for kinds 1 to 4 while fewer staged
    // entries than the kind's limit have that kind; false for any other kind.
    bool canAddModule(const QByteArray &mac, int kind) const;
    // Appends to the committed list an entry for a module the station did not list: the
    // value's first six bytes in memory order (least significant first) as the raw address,
    // hardware-type code 7.
    void addUnknownModule(quint64 value);

    // The commit chain's queue of renames to push. It holds addresses, never pointers into a
    // list, each address at most once; a refill keeps the addresses of modules that stay, in
    // committed order, and drops the others. Exists from beginRenameQueue to endRenameQueue.
    void beginRenameQueue();
    void endRenameQueue();
    // Queues the address when the queue exists and does not hold it yet.
    void queueRename(const QByteArray &mac);
    // A copy of the staged entry of the first queued address that is still staged; addresses
    // of modules no longer staged are dropped on the way. False when there is none.
    bool nextRename(ModuleEntry &entry);
    // Takes the address off the queue and clears the changed flag of its staged entries.
    void renameDone(const QByteArray &mac);

    // ---- name retrieval and commit (ModulesManagerCommit.cpp) ----
    // Both chains run on the GUI thread, one step per result signal of dm or api; each step
    // connects the one signal it waits for before its request (api may report before the call
    // returns) and the slot it reaches drops every connection of that object to the registry.
    // Neither chain may run while the other does, or while a page walks the modules.
    //
    // Name retrieval: "getdevice" for the station fills mainName (the catalogue's indoor text,
    // marked changed, when the cloud gives none), then one per committed module fills the
    // staged entry's type and name. Ends with namesRetrieved().
    void retrieveNames(DeviceManager *dm, ApiManager *api);
    // Commit: deletes on the station the committed modules no longer staged (all of them at
    // once when nothing is staged), re-reads the list, dissociates the deleted ones in the
    // cloud, then pushes each changed name once and the main name. Ends with committed(false)
    // when the cloud refused a name (error code 36), committed(true) otherwise. A commit
    // started while one is still pending drops the old one's leftovers first.
    void commit(DeviceManager *dm, ApiManager *api);

signals:
    void committed(bool success);
    void updated();
    void namesRetrieved();

private slots:
    // The steps of the two chains, each reached by the one result signal it waits for.
    void populateMainModuleName(bool success, QVariantMap data);
    void populateModuleName(bool success, QVariantMap data);
    void commitDissociateModules();
    void moduleNameChanged(bool success, QVariantMap data = QVariantMap(),
                           QVariantMap error = QVariantMap());
    void commitComplete(bool success, QVariantMap data = QVariantMap(),
                        QVariantMap error = QVariantMap());
    void commitModuleDeleted(QByteArray mac);

private:
    void nextModuleName();
    void commitDeletionStep();
    void commitRenameStep();
    void finishCommit(bool success, const QVariantMap &error);
    void dropChainConnections();
    // The station id and secret for the cloud requests (the cached ones of dm).
    QByteArray stationId() const;
    QByteArray stationSecret() const;

    struct ListTexts
    {
        QStringList committed;
        QStringList staged;
    };

    static ModuleEntry entryFromRecord(const unsigned char *record);
    static QString moduleMacText(const ModuleEntry &entry);
    static QStringList macTexts(const QList<ModuleEntry> &list);
    // Removes the first entry of that address from one of the two lists (if any), then logs
    // both lists, also when nothing was removed.
    void removeEntry(const QByteArray &mac, QList<ModuleEntry> ModulesManager::*list);
    ListTexts listTextsLocked() const;
    void logModules(const ListTexts &texts);
    void logModuleList(const QStringList &macs, const QString &label);

    DeviceManager *deviceManager = nullptr; // during a chain only
    ApiManager *apiManager = nullptr;       // during a chain only
    // During a commit: address texts of the modules deleted on the station, still to be
    // dissociated in the cloud; and the address of the rename in flight.
    std::optional<QList<QByteArray>> removedModules;
    QByteArray renameInFlight;

    QString mainName;
    bool mainNameChanged = false;
    LogManager *const logManager;

    mutable QMutex mutex;
    QList<ModuleEntry> committedModules;             // guarded by mutex
    QList<ModuleEntry> stagedModules;                // guarded by mutex
    std::optional<QList<QByteArray>> pendingRenames; // guarded by mutex; during a commit
    int iterationIndex = 0;                          // guarded by mutex
};
