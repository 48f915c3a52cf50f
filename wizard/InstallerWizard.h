#pragma once
// The setup's window: the pages in their order and steps, the error boxes, the action at the
// end of the wizard, the page a restart begins at, and the wizard's mode.

#include "MyEndPage.h"
#include "OrvalonWizard.h"
#include "ProductConnectionPage.h"
#include "WelcomePage.h"
#include "WifiPage.h"

class MfgTestPage;

class InstallerWizard : public OrvalonWizard
{
    Q_OBJECT
public:
    // wizardMode is a WizardMode. Takes ownership of services (see OrvalonWizard); in
    // manufacturing mode the test page comes from services.makeMfgTestPage.
    InstallerWizard(int wizardMode, WizardServices services, QWidget *parent = nullptr);
    ~InstallerWizard() override;

    bool isMfgMode() const { return mode == 1; }

    const int mode;
    WelcomePage welcomePage;
    ProductConnectionPage connectionPage;
    WifiPage wifiPage;
    MyEndPage endPage;
    MfgTestPage *mfgTestPage; // manufacturing mode only, else null; owned by the page stack

protected:
    void showError(bool internal, int code) override;
    void finishWizard(WizardPage *lastPage) override;
    WizardPage *restartPage() override;

private slots:
    void deviceGrantError();
};
