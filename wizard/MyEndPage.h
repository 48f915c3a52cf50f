#pragma once
// The final step: the station's radio modules registered with the cloud (a module the cloud
// says belongs to another station is removed from the station), the names of the station and
// its modules, the association with the account whose Internet address matches (or through the
// account dialog), the station's place, and the final screen with the desktop-shortcut choice.
//
// A small state machine: each cloud call connects ApiManager::completed to its one result
// slot just before the call, and the slot drops every connection of completed to the page
// first. Every result slot also checks that it is the step in progress of the current visit,
// because a queued result posted before the window cut the page off is still delivered.
// endVisit() (the window's restart) cuts the page's connections and closes the account dialog.

#include "InstallerPage.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <memory>

class AssociationDialog;
class ApiManager;
class CommandTicket;
class DeviceManager;
class LogManager;
class MyLoader;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class MyEndPage : public InstallerPage
{
    Q_OBJECT
public:
    MyEndPage(DeviceManager *devices, ApiManager *api, LogManager *statistics);
    ~MyEndPage() override;

    void initializePage() override;
    void endVisit() override;

    // Whether the desktop-shortcut box is ticked; read by the window when Next is pressed.
    bool shortcutRequested() const;

signals:
    void enableNextBtn(bool en);

protected:
    QLayout *createLayout() override;

private slots:
    void openAssociationDlg();
    void startAssociationProcess();
    void associationProcessCompleted();
    void updatePlace();
    void associateModules();
    void checkModuleAssociation(bool success, QVariantMap body, QVariantMap error);
    void checkDissociatedModuleType();
    void checkDissociatedModuleForError(bool success, QVariantMap body);
    void getDevice();
    void gotDevice(bool success, QVariantMap body);
    void deviceNameChanged();
    void modifyMainDeviceName();
    void modifyModuleName(bool success, QVariantMap body, QVariantMap error);
    void associateIfIpMatchDone(bool success, QVariantMap body, QVariantMap error);
    void associateDone(int rc);
    void displayFinalScreenAfterTimer();
    void moduleRemovalDropped();

private:
    enum class Step {
        Idle,
        AssociatingModule, // associatemodule for the module at the walk's index
        DeletingModule,    // the station removes a module that belongs elsewhere
        ReadingModuleType, // getdevicetype of the removed module
        ReadingDevice,     // getdevice: does the cloud know the names?
        Naming,            // the naming row waits for the user
        NamingStation,     // modifydevicename for the station
        NamingModule,      // modifydevicename for one module
        MatchingAccount,   // associateifipmatch
        RecordingPlace,    // upsertplacefromip
        AccountDialog,     // the account dialog is open
        Final,             // the final screen
    };

    void associateNextModule();
    void requestIpMatchAssociation();
    // The next module to name after the walk's index (modules removed in this visit are
    // skipped), the walk advanced past it; empty when none is left.
    QByteArray nextModuleToName();
    void nameNextModule();
    void openDialogStep();
    bool isMfg() const;
    // Enters step; true while the page is in it during the visit it was entered in.
    void enterStep(Step s);
    bool inStep(Step s) const;
    // completed() of the cloud client to slot, alone.
    template <typename Slot> void awaitCloud(Step s, Slot slot);
    void dropCloud();
    void setOwnerEmail(const QString &email);
    QByteArray stationId() const;
    QByteArray stationSecret() const;

    DeviceManager *deviceManager;
    CommandTicket *removalTicket = nullptr; // the module removal, whose drop restarts the setup
    ApiManager *apiManager;
    LogManager *logManager;
    QLabel *statusLabel = nullptr;                  // objectName "statusLabel"
    MyLoader *loader = nullptr;                     // objectName "loader"
    QLabel *imageLabel = nullptr;                   // objectName "imageLabel"
    QCheckBox *shortcutBox = nullptr;               // objectName "shortcutBox"
    QLabel *accessLink = nullptr;                   // objectName "accessLink"
    QLineEdit *nameEdit = nullptr;                  // objectName "nameEdit"
    QPushButton *okButton = nullptr;                // objectName "okButton"
    AssociationDialog *associationDialog = nullptr; // objectName "associationDialog"
    bool notAssociated = false;
    bool mailKnown = false;
    std::unique_ptr<QString> ownerEmail; // null: none; never an empty text
    bool moduleError = false;

    Step step = Step::Idle;
    quint64 stepVisit = 0;
    QByteArray currentModule;        // MAC text of the module in the step
    QSet<QByteArray> removedModules; // MAC texts removed from the station this visit
};
