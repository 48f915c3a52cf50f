/*
 * Builds the setup's pages on the managers held by the base class, adds them in their order and
 * supplies the error boxes, the action at the finish and the page a restart begins at. With
 * wizardMode 1 and a factory for it, a test page stands between the connection page and the Wi-Fi
 * page.
 */
#include "InstallerWizard.h"

#include <QString>

#include "ApiManager.h"
#include "BuildSettings.h"
#include "MessageCatalogue.h"
#include "../mfgtest/MfgTestPage.h" // the page type only: it is built by services.makeMfgTestPage
#include "SafeMessageBox.h"

namespace {
QString text(int row)
{
    return QString::fromUtf8(uiText(MessageId(row)));
}
} // namespace

InstallerWizard::InstallerWizard(int wizardMode, WizardServices services, QWidget *parent)
    : OrvalonWizard(QStringLiteral("OrvalonWizard"), text(MsgWizardTitle), services, parent),
      mode(wizardMode), welcomePage(api, logManager),
      connectionPage(deviceManager, api, logManager), wifiPage(deviceManager, logManager),
      endPage(deviceManager, api, logManager),
      mfgTestPage(wizardMode == 1 && services.makeMfgTestPage
                      ? services.makeMfgTestPage(deviceManager)
                      : nullptr)
{
    connect(&connectionPage, &ProductConnectionPage::deviceGrantError, this,
            &InstallerWizard::deviceGrantError);
    addPage(&welcomePage, QString());
    addPage(&connectionPage, text(48));
    if (mfgTestPage)
        addPage(mfgTestPage, QString());
    addPage(&wifiPage, text(47));
    addPage(&endPage, text(49));
}

// The member pages are destroyed before the base class and leave their parent widget as they go,
// so it does not delete them a second time; mfgTestPage is a plain pointer and is left to the page
// stack.
InstallerWizard::~InstallerWizard() = default;

void InstallerWizard::showError(bool internal, int code)
{
    if (internal) {
        // The low byte is shown first: code 0x0105 reads "5/1".
        const QString body = text(51) + QString::number(code & 0xFF) + QLatin1Char('/') +
                             QString::number((code >> 8) & 0xFF) + text(52);
        SafeMessageBox::critical(this, text(MsgWizardTitle), body, deviceManager,
                                 QMessageBox::Ok, QMessageBox::NoButton);
    } else {
        SafeMessageBox::information(this, text(MsgWizardTitle), text(25), deviceManager,
                                    QMessageBox::Ok, QMessageBox::NoButton);
    }
}

void InstallerWizard::finishWizard(WizardPage *lastPage)
{
    // A finish on another page makes no shortcut, whatever the state of the end page's box.
    if (lastPage == &endPage && endPage.shortcutRequested())
        createDesktopShortcut(webAppUrl(api->settings()).toUtf8().constData());
}

WizardPage *InstallerWizard::restartPage()
{
    return &connectionPage;
}

void InstallerWizard::deviceGrantError()
{
    endSetup();
    SafeMessageBox::critical(this, text(MsgWizardTitle), text(26), deviceManager,
                             QMessageBox::Ok, QMessageBox::NoButton);
    // Reached however the box was closed, since its answer is not looked at.
    quitRequest();
}
