/*
 * Holds a committed list, rebuilt from the station's packed records, and a staged list that takes
 * renames and removals until the next rebuild. setModules() replaces the first and derives the
 * second from it, carrying over what was staged for modules that are still there. An iteration
 * index walks the committed list, while an optional queue of addresses steers the renames of
 * staged entries. One mutex guards the lists, the index and the queue; log texts are gathered
 * under it and logged after its release.
 */
#include "ModulesManager.h"

#include "AddressText.h"
#include "LogKey.h"
#include "LogManager.h"
#include "MessageCatalogue.h"

#include <QMutexLocker>

#include <cstring>

const ModuleInfo emptyModuleInfo = {QByteArray(ModulesManager::MacSize, '\0'),
                                    ModulesManager::KindUnknown, QString()};

// Hardware type 1 stands in two rows, so it takes the type text as well to tell kind 1 from kind
// 2.
const QList<DeviceKind> &deviceKindTable()
{
    static const QList<DeviceKind> table = {
        {0, "OVMain", {241, 250, 251}, MsgIndoor},
        {1, "OVModule1", {1, 2, 11}, MsgOutdoor},
        {2, "OVModule4", {1}, MsgIndoor},
        {3, "OVModule3", {3}, MsgRainGauge},
        {4, "OVModule2", {6}, MsgWindGauge},
        {5, "OVPlug", {245, 248, 253}, 0},
        {6, "OVTherm1", {4}, 0},
        {7, "TZW", {9}, 0},
    };
    return table;
}

namespace {

// The most modules of one kind the station takes (kinds 1 to 4).
int kindLimit(int kind)
{
    // Other kinds get 0, so canAddModule() accepts them only when the address is already staged.
    switch (kind) {
    case 1:
        return 1;
    case 2:
        return 3;
    case 3:
        return 1;
    case 4:
        return 1;
    default:
        return 0;
    }
}

const QString kCommittedLabel = QStringLiteral("Commited"); // the statistics' own spelling
const QString kStagedLabel = QStringLiteral("Staged");

} // namespace

ModulesManager::ModulesManager(LogManager *log, QObject *parent, const unsigned char *entries,
                               int count)
    : QObject(parent), logManager(log)
{
    setModules(entries, count);
}

ModulesManager::~ModulesManager() = default;

// Reads MacSize address bytes and the hardware type byte right behind them; the caller guarantees
// that many. The bytes are copied, so the buffer need not outlive the call.
ModuleEntry ModulesManager::entryFromRecord(const unsigned char *record)
{
    ModuleEntry e;
    e.mac = QByteArray(reinterpret_cast<const char *>(record), MacSize);
    e.hwType = record[MacSize];
    return e;
}

void ModulesManager::setModules(const unsigned char *entries, int count)
{
    // Bad input counts as an empty list, which clears both lists instead of keeping the old ones.
    if (count < 0 || !entries)
        count = 0;
    QList<ModuleEntry> committed;
    committed.reserve(count);
    for (qsizetype i = 0; i < count; i++)
        committed.append(entryFromRecord(entries + i * RecordSize));

    ListTexts texts;
    {
        QMutexLocker lock(&mutex);
        // The new staged list is built apart from the old one, and each old entry is taken at
        // most once, so two modules of one address keep one staged entry each.
        QList<ModuleEntry> oldStaged = stagedModules;
        QList<ModuleEntry> staged;
        staged.reserve(committed.size());
        for (const ModuleEntry &c : committed) {
            ModuleEntry copy = c;
            const qsizetype at = oldStaged.indexOf(c);
            if (at >= 0) {
                copy.name = oldStaged[at].name;
                copy.type = oldStaged[at].type;
                copy.changed = oldStaged[at].changed;
                oldStaged.removeAt(at);
            }
            staged.append(copy);
        }
        if (pendingRenames) {
            // Queued renames follow the committed order; those of modules that left go.
            QList<QByteArray> kept;
            // With A, B committed, a queue of B, A, X becomes A, B. The second test keeps an
            // address shared by two modules from being queued twice.
            for (const ModuleEntry &c : committed) {
                if (pendingRenames->contains(c.mac) && !kept.contains(c.mac))
                    kept.append(c.mac);
            }
            *pendingRenames = kept;
        }
        committedModules = committed;
        stagedModules = staged;
        // The index counted positions in the list just replaced.
        iterationIndex = 0;
        texts = listTextsLocked();
    }
    // Both steps run after the lock is released, because a slot called directly by updated() may
    // use methods here that take the mutex.
    logModules(texts);
    emit updated();
}

void ModulesManager::resetIteration()
{
    QMutexLocker lock(&mutex);
    iterationIndex = 0;
}

// Without advance this only peeks. A null QByteArray marks the end of the list.
QByteArray ModulesManager::nextModuleMac(bool advance)
{
    QMutexLocker lock(&mutex);
    if (iterationIndex < 0 || iterationIndex >= committedModules.size())
        return QByteArray();
    const QByteArray mac = committedModules[iterationIndex].mac;
    if (advance)
        iterationIndex++;
    return mac;
}

// Answers for the module nextModuleMac() would return next, so ask before advancing: after
// nextModuleMac(true) has returned A, this describes the module behind A.
int ModulesManager::currentModuleKind() const
{
    QMutexLocker lock(&mutex);
    if (iterationIndex < 0 || iterationIndex >= committedModules.size())
        return KindUnknown;
    const ModuleEntry &e = committedModules[iterationIndex];
    return moduleKind(e.type, e.hwType);
}

// Appends without clearing out, and returns its whole size: two entries already there and three
// staged modules give 5.
int ModulesManager::moduleInfoList(QList<ModuleInfo> &out) const
{
    QMutexLocker lock(&mutex);
    for (const ModuleEntry &e : stagedModules)
        out.append({e.mac, moduleKind(e.type, e.hwType), e.name});
    return int(out.size());
}

// Type text and hardware type must match the same row: "OVModule1" with 11 is kind 1, with 3 it is
// KindUnknown. No row lists 7, so that hardware type ends in KindUnknownHw7 whatever the text.
int ModulesManager::moduleKind(const QString &type, unsigned char hwType)
{
    for (const DeviceKind &row : deviceKindTable()) {
        if (type == QLatin1String(row.type) && row.hwTypes.contains(hwType))
            return row.kind;
    }
    return hwType == 7 ? KindUnknownHw7 : KindUnknown;
}

int ModulesManager::moduleKindFromType(const QString &type)
{
    for (const DeviceKind &row : deviceKindTable()) {
        if (type == QLatin1String(row.type))
            return row.kind;
    }
    return KindUnknown;
}

bool ModulesManager::isStationFamilyKind(int kind)
{
    return kind >= 0 && kind <= 4;
}

bool ModulesManager::isPlugFamilyKind(int kind)
{
    return kind == 5 || kind == 6;
}

// Stops at the first NUL, as fromUtf8() would otherwise carry padding bytes into the text; without
// a NUL all bytes are used.
QString ModulesManager::zeroTerminatedText(const QByteArray &bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

const QString &ModulesManager::mainModuleName() const
{
    return mainName;
}

void ModulesManager::setMainModuleName(const QString &name)
{
    if (name == mainName)
        return;
    mainName = name;
    mainNameChanged = true;
}

// Touches the staged list only. An equal name does not set the changed flag, and setModules()
// carries name and flag over.
void ModulesManager::renameModule(const QByteArray &mac, const QString &name)
{
    QMutexLocker lock(&mutex);
    for (ModuleEntry &e : stagedModules) {
        if (e.mac == mac && e.name != name) {
            e.name = name;
            e.changed = true;
        }
    }
}

// The committed entry stays, so a later setModules() that still lists the module stages it again,
// without its staged name.
void ModulesManager::removeModule(const QByteArray &mac)
{
    removeEntry(mac, &ModulesManager::stagedModules);
    emit updated();
}

// The member pointer names the list, so that it is first accessed under the lock. At most one
// entry goes per call, even if two share the address.
void ModulesManager::removeEntry(const QByteArray &mac, QList<ModuleEntry> ModulesManager::*list)
{
    ListTexts texts;
    {
        QMutexLocker lock(&mutex);
        QList<ModuleEntry> &l = this->*list;
        for (qsizetype i = 0; i < l.size(); i++) {
            if (l[i].mac == mac) {
                l.removeAt(i);
                break;
            }
        }
        texts = listTextsLocked();
    }
    logModules(texts);
}

// A module already staged takes no new place and is accepted whatever the kind. Otherwise the
// limit counts: with three of kind 2 staged, 3 < 3 refuses a fourth.
bool ModulesManager::canAddModule(const QByteArray &mac, int kind) const
{
    QMutexLocker lock(&mutex);
    int ofKind = 0;
    for (const ModuleEntry &e : stagedModules) {
        if (e.mac == mac)
            return true;
        if (moduleKind(e.type, e.hwType) == kind)
            ofKind++;
    }
    return ofKind < kindLimit(kind);
}

// The lowest byte of value comes first in the address: 0x0102 starts with 02, 01. The entry joins
// the committed list only, so the iteration reaches it, moduleInfoList() does not, and the next
// setModules() drops it.
void ModulesManager::addUnknownModule(quint64 value)
{
    ModuleEntry e;
    e.mac.resize(MacSize);
    for (int i = 0; i < MacSize; i++)
        e.mac[i] = char((value >> (8 * i)) & 0xFF);
    e.hwType = 7;
    QMutexLocker lock(&mutex);
    committedModules.append(e);
}

// Opens an empty queue, discarding one still open. Until then queueRename() does nothing and
// nextRename() returns false.
void ModulesManager::beginRenameQueue()
{
    QMutexLocker lock(&mutex);
    pendingRenames.emplace();
}

void ModulesManager::endRenameQueue()
{
    QMutexLocker lock(&mutex);
    pendingRenames.reset();
}

void ModulesManager::queueRename(const QByteArray &mac)
{
    QMutexLocker lock(&mutex);
    if (pendingRenames && !pendingRenames->contains(mac))
        pendingRenames->append(mac);
}

// Returns the first queued module without taking it off: the caller must call renameDone() or it
// gets the same one again. Addresses no longer staged are dropped on the way.
bool ModulesManager::nextRename(ModuleEntry &entry)
{
    QMutexLocker lock(&mutex);
    if (!pendingRenames)
        return false;
    while (!pendingRenames->isEmpty()) {
        const QByteArray &mac = pendingRenames->first();
        for (const ModuleEntry &e : std::as_const(stagedModules)) {
            if (e.mac == mac) {
                entry = e;
                return true;
            }
        }
        pendingRenames->removeFirst();
    }
    return false;
}

void ModulesManager::renameDone(const QByteArray &mac)
{
    QMutexLocker lock(&mutex);
    if (pendingRenames)
        pendingRenames->removeAll(mac);
    for (ModuleEntry &e : stagedModules) {
        if (e.mac == mac)
            e.changed = false;
    }
}

QString ModulesManager::moduleMacText(const ModuleEntry &entry)
{
    return QString::fromLatin1(
        bytesToText(reinterpret_cast<const unsigned char *>(entry.mac.constData()),
                    int(entry.mac.size()), ':', true));
}

QStringList ModulesManager::macTexts(const QList<ModuleEntry> &list)
{
    QStringList out;
    out.reserve(list.size());
    for (const ModuleEntry &e : list)
        out.append(moduleMacText(e));
    return out;
}

// The caller holds the mutex, so both texts show the same moment.
ModulesManager::ListTexts ModulesManager::listTextsLocked() const
{
    return {macTexts(committedModules), macTexts(stagedModules)};
}

void ModulesManager::logModules(const ListTexts &texts)
{
    logModuleList(texts.committed, kCommittedLabel);
    logModuleList(texts.staged, kStagedLabel);
}

void ModulesManager::logModuleList(const QStringList &macs, const QString &label)
{
    if (!logManager)
        return;
    // The label goes first, so an empty list still leaves a record, holding just "Staged" for
    // example.
    QVariantList values;
    values.reserve(macs.size() + 1);
    values.append(label);
    for (const QString &m : macs)
        values.append(m);
    logManager->log(LogKey::ExistingModule, values);
}
