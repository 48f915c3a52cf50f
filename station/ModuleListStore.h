#pragma once
// Where DeviceManager keeps the station's module list (configuration item 12) and what the
// pages read back of it through DeviceManager: the list as read, a walk over it, and one
// ModuleInfo per module. The registry behind it (ModulesManager) says which thread may call
// what: setModules comes from DeviceManager's worker, the rest from the GUI thread.

#include <QByteArray>
#include <QList>
#include <QString>

// What the connection page reads back per module.
struct ModuleInfo
{
    QByteArray mac; // raw 6 bytes
    int kind = 9;   // the kind of the module's device type and hardware-type code
    QString name;
};

class ModuleListStore
{
public:
    // The kind of a module that matches no row of the device-kind table.
    static constexpr int KindUnknown = 9;

    virtual ~ModuleListStore() = default;

    // Replaces the list by count station records of 10 bytes at entries (bytes 0-5 the
    // address, byte 6 the hardware-type code) and restarts the walk.
    virtual void setModules(const unsigned char *entries, int count) = 0;
    // The walk over the list: back to its start; the raw address at the cursor (the cursor
    // moves on when advance; a null array past the end); the kind at the cursor (KindUnknown
    // past the end).
    virtual void resetIteration() = 0;
    virtual QByteArray nextModuleMac(bool advance) = 0;
    virtual int currentModuleKind() const = 0;
    // Appends one ModuleInfo per module; returns out.size().
    virtual int moduleInfoList(QList<ModuleInfo> &out) const = 0;

protected:
    ModuleListStore() = default;
    ModuleListStore(const ModuleListStore &) = default;
    ModuleListStore &operator=(const ModuleListStore &) = default;
};
