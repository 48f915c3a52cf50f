#include "MyEndPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>

#include "AddressText.h"
#include "ApiManager.h"
#include "AssociationDialog.h"
#include "CommandTicket.h"
#include "DeviceManager.h"
#include "HttpsLinks.h"
#include "InstallerWizard.h"
#include "LogKey.h"
#include "LogManager.h"
#include "MessageCatalogue.h"
#include "ModulesManager.h"
#include "MyLoader.h"
#include "MyValidator.h"
#include "SafeMessageBox.h"

namespace {

Q_LOGGING_CATEGORY(lcEndPage, "wizard.endpage")

constexpr int kNameMin = 3;
constexpr int kNameMax = 15;
constexpr int kOkButtonMaxWidth = 70;
// Error codes of the cloud's error map.
constexpr int kModulePairedElsewhere = 34;
constexpr int kNameRefused = 36;
constexpr int kNoMatchingAccount = 33;
constexpr int kOutdoorModuleKind = 1;

QString text(int row)
{
    return QString::fromUtf8(uiText(MessageId(row)));
}

bool hasCode(const QVariantMap &error, int code)
{
    const auto it = error.constFind(QStringLiteral("code"));
    return it != error.cend() && it->toInt() == code;
}

} // namespace

MyEndPage::MyEndPage(DeviceManager *devices, ApiManager *api, LogManager *statistics)
    : deviceManager(devices), removalTicket(new CommandTicket(devices, this)), apiManager(api),
      logManager(statistics)
{
    connect(removalTicket, &CommandTicket::dropped, this, &MyEndPage::moduleRemovalDropped);
    setObjectName(QStringLiteral("endPage"));
    auto *validator = new MyValidator(this);
    validator->addSignal(this, SIGNAL(enableNextBtn(bool)), MyValidator::Persistent, false);
    // The widgets, the busy indicator and the account dialog are made before the page's first
    // visit, not with the window.
    buildLayoutLater(true, false);
    setNextValidator(validator);
}

MyEndPage::~MyEndPage() = default;

QLayout *MyEndPage::createLayout()
{
    statusLabel = new QLabel;
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setWordWrap(true);
    routeLinksThroughHttps(statusLabel);
    // What the page is doing ("Please wait...") is what a listener hears while it has nothing
    // to press.
    setStatusLine(statusLabel);
    loader = new MyLoader;
    loader->setObjectName(QStringLiteral("loader"));
    imageLabel = new QLabel;
    imageLabel->setObjectName(QStringLiteral("imageLabel"));
    imageLabel->setWordWrap(true);
    // Shown on the final screen only, but in from the start: the window is sized with it.
    imageLabel->setText(QStringLiteral("<br /><br /><img src=\"") +
                        resourcePath(QStringLiteral("HBQPlugOut.png")) + QStringLiteral("\" />"));
    shortcutBox = new QCheckBox(text(17));
    shortcutBox->setObjectName(QStringLiteral("shortcutBox"));
    accessLink = new QLabel(text(1));
    accessLink->setObjectName(QStringLiteral("accessLink"));
    // The link's "#" target is the page's own: it opens the account dialog, never a browser.
    accessLink->setOpenExternalLinks(false);
    makeLinkStops(accessLink);
    nameEdit = new QLineEdit;
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    nameEdit->setMaxLength(kNameMax);
    nameEdit->setToolTip(text(34));
    // Read by a screen reader as the prompt beside it; the tool tip is only its description.
    // Not the prompt label's buddy: that label shows other texts too, whose '&' would turn
    // into shortcuts to the field.
    nameEdit->setAccessibleName(text(33));
    okButton = new QPushButton;
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setText(QStringLiteral("OK"));
    okButton->setMaximumWidth(kOkButtonMaxWidth);
    associationDialog = new AssociationDialog(deviceManager, apiManager, this);

    auto *naming = new QHBoxLayout;
    naming->addWidget(loader, 0);
    naming->addWidget(nameEdit, 0);
    naming->addWidget(okButton, 0);
    nameEdit->setFixedHeight(okButton->sizeHint().height());

    // The picture has a row of its own between the texts and the link: laid over the texts, a
    // longer final text (German, or with the e-mail) would run into it in a small window.
    auto *grid = new QGridLayout;
    grid->addWidget(statusLabel, 0, 0, Qt::AlignVCenter);
    grid->addLayout(naming, 0, 1, Qt::AlignLeft);
    grid->addWidget(imageLabel, 1, 0, 1, 4, Qt::AlignCenter);
    grid->addWidget(accessLink, 2, 0, 1, 4, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(shortcutBox, 3, 0, 1, 4, Qt::AlignLeft | Qt::AlignBottom);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);

    connect(nameEdit, &QLineEdit::textEdited, this, &MyEndPage::deviceNameChanged);
    connect(okButton, &QPushButton::clicked, this, &MyEndPage::modifyMainDeviceName);
    connect(nameEdit, &QLineEdit::returnPressed, okButton, &QPushButton::click);
    connect(accessLink, &QLabel::linkActivated, this, &MyEndPage::openAssociationDlg);
    return grid;
}

void MyEndPage::initializePage()
{
    beginVisit();
    step = Step::Idle;
    // Tab follows the screen: the text's links, the naming row beside it, the access link,
    // the shortcut box, then Next.
    setTabOrder(statusLabel, nameEdit);
    setTabOrder(nameEdit, okButton);
    setTabOrder(okButton, accessLink);
    setTabOrder(accessLink, shortcutBox);
    if (nextButton)
        setTabOrder(shortcutBox, nextButton);
    setTitle(text(22));
    setLinkText(statusLabel, text(58));
    imageLabel->setText(QStringLiteral("<br /><br /><img src=\"") +
                        resourcePath(QStringLiteral("HBQPlugOut.png")) + QStringLiteral("\" />"));
    nameEdit->hide();
    okButton->hide();
    loader->show();
    imageLabel->hide();
    shortcutBox->setCheckState(Qt::Checked);
    shortcutBox->hide();
    accessLink->hide();
    hideNextButton();
    // Next stays disabled (not only hidden) until the final screen of this visit.
    emit enableNextBtn(false);
    InstallerPage::initializePage();

    dropCloud();
    notAssociated = false;
    mailKnown = false;
    ownerEmail.reset();
    removedModules.clear();
    moduleError = false;
    deviceManager->resetModuleIteration();
    associateNextModule();
}

void MyEndPage::endVisit()
{
    InstallerPage::endVisit();
    step = Step::Idle;
    dropCloud();
    disconnect(deviceManager, &DeviceManager::rfModuleDeleted, this, nullptr);
    removalTicket->forget();
    // The dialog's result belongs to the visit that opened it: it is cut before the dialog
    // closes, so nothing of the final screen runs behind the restarted setup.
    disconnect(associationDialog, &QDialog::finished, this, nullptr);
    if (associationDialog->isVisible())
        associationDialog->reject();
}

bool MyEndPage::shortcutRequested() const
{
    return shortcutBox && shortcutBox->checkState() == Qt::Checked;
}

// ---- steps ----

bool MyEndPage::isMfg() const
{
    const InstallerWizard *w = installerWizard();
    return w && w->isMfgMode();
}

void MyEndPage::enterStep(Step s)
{
    step = s;
    stepVisit = visit();
}

bool MyEndPage::inStep(Step s) const
{
    return step == s && isCurrentVisit(stepVisit);
}

template <typename Slot> void MyEndPage::awaitCloud(Step s, Slot slot)
{
    dropCloud();
    enterStep(s);
    connect(apiManager, &ApiManager::completed, this, slot);
}

void MyEndPage::dropCloud()
{
    disconnect(apiManager, &ApiManager::completed, this, nullptr);
}

QByteArray MyEndPage::stationId() const
{
    return deviceManager->deviceId(false);
}

QByteArray MyEndPage::stationSecret() const
{
    return deviceManager->deviceSecret(false);
}

void MyEndPage::setOwnerEmail(const QString &email)
{
    if (email.isEmpty())
        ownerEmail.reset();
    else
        ownerEmail = std::make_unique<QString>(email);
}

// ---- module loop ----

void MyEndPage::startAssociationProcess()
{
    dropCloud();
    moduleError = false;
    deviceManager->resetModuleIteration();
    associateNextModule();
}

void MyEndPage::associateModules()
{
    moduleError = false;
    deviceManager->resetModuleIteration();
    associateNextModule();
}

void MyEndPage::associateNextModule()
{
    if (!isMfg()) {
        const QByteArray mac = deviceManager->nextModuleMac(false);
        if (!mac.isEmpty()) {
            currentModule = mac;
            awaitCloud(Step::AssociatingModule, &MyEndPage::checkModuleAssociation);
            apiManager->associateModule(stationId(), stationSecret(), mac, false);
            return;
        }
    }
    if (moduleError) {
        enterStep(Step::Idle);
        const quint64 v = visit();
        const int answer = SafeMessageBox::critical(this, text(MsgWizardTitle), text(31),
                                                    deviceManager, QMessageBox::Ok);
        // 0: a held station signal was delivered and the window is already restarting.
        if (answer != 0 && isCurrentVisit(v))
            emit requestQuit();
        return;
    }
    deviceManager->resetModuleIteration();
    getDevice();
}

void MyEndPage::checkModuleAssociation(bool success, QVariantMap body, QVariantMap error)
{
    Q_UNUSED(success);
    Q_UNUSED(body);
    dropCloud();
    if (!inStep(Step::AssociatingModule))
        return;
    if (hasCode(error, kModulePairedElsewhere)) {
        logManager->log(LogKey::ModuleAlreadyPaired, QString::fromLatin1(currentModule));
        removedModules.insert(currentModule);
        enterStep(Step::DeletingModule);
        disconnect(deviceManager, &DeviceManager::rfModuleDeleted, this, nullptr);
        connect(deviceManager, &DeviceManager::rfModuleDeleted, this,
                &MyEndPage::checkDissociatedModuleType);
        const QByteArray mac = hexTextToBytes(currentModule);
        removalTicket->give([this, mac] { deviceManager->rfDeleteModule(mac); });
        return;
    }
    deviceManager->nextModuleMac(true);
    associateNextModule();
}

void MyEndPage::checkDissociatedModuleType()
{
    disconnect(deviceManager, &DeviceManager::rfModuleDeleted, this, nullptr);
    removalTicket->forget();
    if (!inStep(Step::DeletingModule))
        return;
    awaitCloud(Step::ReadingModuleType, &MyEndPage::checkDissociatedModuleForError);
    apiManager->getDeviceType(currentModule);
}

void MyEndPage::moduleRemovalDropped()
{
    // The ticket passes on only the removal's drop.
    if (!inStep(Step::DeletingModule))
        return;
    disconnect(deviceManager, &DeviceManager::rfModuleDeleted, this, nullptr);
    enterStep(Step::Idle);
    // A removal that never reached the station failed as one that met a station failure
    // does: the station is let go and the window restarts the setup.
    deviceManager->setDeviceError(false, 0);
}

void MyEndPage::checkDissociatedModuleForError(bool success, QVariantMap body)
{
    Q_UNUSED(success);
    dropCloud();
    if (!inStep(Step::ReadingModuleType))
        return;
    QVariantList record{QString::fromLatin1(currentModule)};
    const auto type = body.constFind(QStringLiteral("type"));
    if (type != body.cend()) {
        record << *type;
        if (ModulesManager::moduleKindFromType(type->toString()) == kOutdoorModuleKind)
            moduleError = true;
    }
    logManager->log(LogKey::ModuleNotAssociated, record);
    deviceManager->nextModuleMac(true);
    associateNextModule();
}

// ---- naming ----

void MyEndPage::getDevice()
{
    awaitCloud(Step::ReadingDevice, &MyEndPage::gotDevice);
    apiManager->getDevice(stationId(), stationSecret());
}

void MyEndPage::gotDevice(bool success, QVariantMap body)
{
    dropCloud();
    if (!inStep(Step::ReadingDevice))
        return;
    if (isMfg() || !success ||
        (body.contains(QStringLiteral("station_name")) &&
         body.contains(QStringLiteral("module_name")))) {
        requestIpMatchAssociation();
        return;
    }
    enterStep(Step::Naming);
    loader->hide();
    setLinkText(statusLabel, text(33));
    const auto name = body.constFind(QStringLiteral("station_name"));
    nameEdit->setText(name != body.cend() ? name->toString() : QString());
    nameEdit->setEnabled(true);
    okButton->setEnabled(true);
    deviceNameChanged();
    nameEdit->show();
    okButton->show();
    // What the user types now is the name.
    nameEdit->setFocus(Qt::OtherFocusReason);
}

void MyEndPage::deviceNameChanged()
{
    const qsizetype n = nameEdit->text().size();
    okButton->setEnabled(n >= kNameMin && n <= kNameMax);
}

void MyEndPage::modifyMainDeviceName()
{
    if (!inStep(Step::Naming))
        return;
    deviceManager->resetModuleIteration();
    // The title ("Finalizing configuration...") names the wait: the name field lets the focus
    // go before OK and the field are disabled, so a listener never hears it again, and the
    // title takes the focus if the names take a moment to send.
    holdFocusForWait(titleLabel);
    okButton->setEnabled(false);
    nameEdit->setEnabled(false);
    loader->show();
    currentModule.clear();
    awaitCloud(Step::NamingStation, &MyEndPage::modifyModuleName);
    apiManager->modifyDeviceName(stationId(), stationSecret(), nameEdit->text(), text(MsgIndoor));
}

QByteArray MyEndPage::nextModuleToName()
{
    for (;;) {
        const QByteArray mac = deviceManager->nextModuleMac(true);
        // A module removed from the station in this visit belongs to another station: the
        // registry still lists it (the removal does not re-read the list), but it is not ours
        // to name.
        if (mac.isEmpty() || !removedModules.contains(mac))
            return mac;
    }
}

void MyEndPage::nameNextModule()
{
    const QByteArray mac = nextModuleToName();
    if (mac.isEmpty()) {
        deviceManager->resetModuleIteration();
        requestIpMatchAssociation();
        return;
    }
    currentModule = mac;
    awaitCloud(Step::NamingModule, &MyEndPage::modifyModuleName);
    apiManager->modifyDeviceName(stationId(), stationSecret(), QByteArray(mac), text(MsgOutdoor));
}

void MyEndPage::modifyModuleName(bool success, QVariantMap body, QVariantMap error)
{
    Q_UNUSED(body);
    dropCloud();
    const bool station = inStep(Step::NamingStation);
    if (!station && !inStep(Step::NamingModule))
        return;
    if (!success && hasCode(error, kNameRefused)) {
        if (!station) {
            // The refused text is the catalogue's fixed module name, which the user cannot
            // change: sending them back to the station name would loop. The module keeps
            // whatever name it has.
            qCInfo(lcEndPage) << "module name refused, module passed over:" << currentModule;
            nameNextModule();
            return;
        }
        enterStep(Step::Naming);
        loader->hide();
        okButton->setEnabled(true);
        nameEdit->setEnabled(true);
        deviceNameChanged();
        // Back in the field once the box is closed, to correct the name.
        nameEdit->setFocus(Qt::OtherFocusReason);
        SafeMessageBox::warning(this, text(MsgWizardTitle), text(53), deviceManager,
                                QMessageBox::Ok);
        return;
    }
    nameNextModule();
}

// ---- association by address, place, account dialog ----

void MyEndPage::requestIpMatchAssociation()
{
    awaitCloud(Step::MatchingAccount, &MyEndPage::associateIfIpMatchDone);
    apiManager->associateIfIpMatch(stationId(), stationSecret());
}

void MyEndPage::associateIfIpMatchDone(bool success, QVariantMap body, QVariantMap error)
{
    dropCloud();
    if (!inStep(Step::MatchingAccount))
        return;
    notAssociated = hasCode(error, kNoMatchingAccount);
    mailKnown = success && body.contains(QStringLiteral("mail"));
    if (mailKnown)
        setOwnerEmail(body.value(QStringLiteral("mail")).toString());
    else
        ownerEmail.reset();
    updatePlace();
}

void MyEndPage::updatePlace()
{
    awaitCloud(Step::RecordingPlace, &MyEndPage::associationProcessCompleted);
    apiManager->upsertPlaceFromIp(stationId(), stationSecret());
}

void MyEndPage::associationProcessCompleted()
{
    dropCloud();
    if (!inStep(Step::RecordingPlace))
        return;
    if (mailKnown) {
        displayFinalScreenAfterTimer();
        return;
    }
    if (isMfg() || !notAssociated) {
        ownerEmail.reset();
        displayFinalScreenAfterTimer();
        return;
    }
    loader->hide();
    nameEdit->hide();
    okButton->hide();
    setLinkText(statusLabel, QString());
    openDialogStep();
}

void MyEndPage::openAssociationDlg()
{
    if (!inStep(Step::Final))
        return;
    openDialogStep();
}

void MyEndPage::openDialogStep()
{
    enterStep(Step::AccountDialog);
    disconnect(associationDialog, &QDialog::finished, this, nullptr);
    connect(associationDialog, &QDialog::finished, this, &MyEndPage::associateDone);
    emit enableNextBtn(false);
    associationDialog->open();
}

void MyEndPage::associateDone(int rc)
{
    disconnect(associationDialog, &QDialog::finished, this, nullptr);
    if (!inStep(Step::AccountDialog))
        return;
    setOwnerEmail(rc == QDialog::Accepted ? associationDialog->email() : QString());
    displayFinalScreenAfterTimer();
}

void MyEndPage::displayFinalScreenAfterTimer()
{
    enterStep(Step::Final);
    deviceManager->stopPing();
    setTitle(text(16));
    QString screen = text(21);
    if (ownerEmail) {
        screen += QLatin1Char(' ') + composeRich(MessageId(8), *ownerEmail, MessageId(9));
        accessLink->hide();
    } else {
        accessLink->show();
    }
    screen += QStringLiteral("<br/><br/>") + text(32);
    setLinkText(statusLabel, screen);
    loader->hide();
    nameEdit->hide();
    okButton->hide();
    imageLabel->show();
    shortcutBox->show();
    showNextButton();
    emit enableNextBtn(true);
    // The naming row and the dialog that held the focus are gone: Return is the finish.
    takeFocus();
}
