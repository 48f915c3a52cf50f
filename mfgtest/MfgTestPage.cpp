#include "MfgTestPage.h"

#include <QVBoxLayout>

#include "InstallerWizard.h"
#include "MfgTestDialog.h"

MfgTestPage::MfgTestPage(DeviceManager *dm) : InstallerPage(nullptr), deviceManager(dm)
{
    setObjectName(QStringLiteral("mfgTestPage"));
    buildLayout(false, false);
}

MfgTestPage::~MfgTestPage() = default;

void MfgTestPage::initializePage()
{
    InstallerPage::initializePage();
    beginVisit();
    if (currentDialog) {
        // A dialog of an earlier visit that is still closing must not move this visit on.
        disconnect(currentDialog, nullptr, this, nullptr);
        currentDialog = nullptr;
    }
    currentDialog = MfgTestDialog::create(deviceManager, this);
    connect(currentDialog, &QDialog::finished, this, &MfgTestPage::dialogClosed);
}

void MfgTestPage::endVisit()
{
    if (MfgTestDialog *d = currentDialog) {
        currentDialog = nullptr;
        disconnect(d, nullptr, this, nullptr);
        d->quit();
    }
    InstallerPage::endVisit();
}

void MfgTestPage::dialogClosed()
{
    // finished(int) counts once per dialog: a second emission would start the final page's
    // requests twice.
    auto *closedDialog = qobject_cast<MfgTestDialog *>(sender());
    if (!closedDialog || closedDialog != currentDialog)
        return;
    disconnect(closedDialog, &QDialog::finished, this, &MfgTestPage::dialogClosed);
    currentDialog = nullptr;
    emit goToPage(&installerWizard()->endPage);
}

QLayout *MfgTestPage::createLayout()
{
    return new QVBoxLayout;
}
