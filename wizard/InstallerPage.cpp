#include "InstallerPage.h"

#include "InstallerWizard.h"

InstallerPage::InstallerPage(QWidget *parent) : WizardPage(parent) {}

InstallerWizard *InstallerPage::installerWizard() const
{
    // Every page of the setup is added to an InstallerWizard, the one concrete window.
    return static_cast<InstallerWizard *>(wizard());
}

QString InstallerPage::resourcePath(const QString &name)
{
    return QStringLiteral(":/resources/") + name;
}
