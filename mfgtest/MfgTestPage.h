#pragma once
// The manufacturing-test page: shows nothing itself. Each entry opens a fresh test dialog, and
// whenever that dialog closes the wizard moves on to its final page.

#include <QPointer>

#include "InstallerPage.h"
#include "MfgTestDialog.h"

class DeviceManager;

class MfgTestPage : public InstallerPage
{
    Q_OBJECT
public:
    explicit MfgTestPage(DeviceManager *deviceManager);
    ~MfgTestPage() override;

    void initializePage() override;
    // The window leaves the page for good (restart, close): the dialog of this visit is closed
    // without moving the wizard on.
    void endVisit() override;

    // The dialog of the current visit; null once it has closed.
    MfgTestDialog *dialog() const { return currentDialog; }

protected:
    QLayout *createLayout() override;

private slots:
    void dialogClosed();

private:
    DeviceManager *deviceManager;
    QPointer<MfgTestDialog> currentDialog;
};
