#include "WelcomePage.h"

#include "ApiManager.h"
#include "BuildSettings.h"
#include "HttpsLinks.h"
#include "InstallerWizard.h"
#include "LogManager.h"
#include "MessageCatalogue.h"
#include "MyLoader.h"
#include "MyValidator.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

namespace {

QString text(int row)
{
    return QString::fromUtf8(uiText(MessageId(row)));
}

} // namespace

WelcomePage::WelcomePage(ApiManager *apiManager, LogManager *log)
    : api(apiManager), logManager(log), retryTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("welcomePage"));
    retryTimer->setSingleShot(true);
    retryTimer->setInterval(1000);
    connect(retryTimer, &QTimer::timeout, this, &WelcomePage::retryPing);

    // Built as the window shows (its first initializePage): laid out once, at the window's size.
    buildLayoutLater(true, false);
    setTitle(text(65));

    auto *validator = new MyValidator(this);
    validator->addSignal(this, SIGNAL(netConnected()), MyValidator::OneShot, false);
    setNextValidator(validator);
}

void WelcomePage::setRetryInterval(int ms)
{
    retryTimer->setInterval(ms);
}

QLayout *WelcomePage::createLayout()
{
    auto *grid = new QGridLayout;

    auto *greeting = new QLabel(text(66));
    greeting->setObjectName(QStringLiteral("greetingLabel"));
    grid->addWidget(greeting, 0, 0, 1, 2, Qt::AlignLeft | Qt::AlignTop);

    statusLabel = new QLabel;
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setTextFormat(Qt::RichText);
    routeLinksThroughHttps(statusLabel);
    setStatusLine(statusLabel);
    grid->addWidget(statusLabel, 1, 0, 1, 1, Qt::AlignLeft | Qt::AlignTop);

    spinner = new MyLoader;
    spinner->setObjectName(QStringLiteral("spinner"));
    grid->addWidget(spinner, 1, 1, 1, 1, Qt::AlignRight | Qt::AlignTop);

    cableText = new QLabel(text(63));
    cableText->setObjectName(QStringLiteral("cableText"));
    grid->addWidget(cableText, 2, 0, 1, 2, Qt::AlignLeft | Qt::AlignTop);

    // The picture is put in when the image is first shown (showReady): in normal mode the page
    // opens with it hidden, and laying it out reads the picture.
    cableImage = new QLabel;
    cableImage->setObjectName(QStringLiteral("cableImage"));
    cableImage->setTextFormat(Qt::RichText);
    grid->addWidget(cableImage, 3, 0, 1, 2, Qt::AlignHCenter | Qt::AlignTop | Qt::AlignVCenter);

    statsBox = new QCheckBox(text(37));
    statsBox->setObjectName(QStringLiteral("statsBox"));
    grid->addWidget(statsBox, 4, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    connect(statsBox, &QCheckBox::stateChanged, logManager, &LogManager::enableLog);

    // Normal mode opens with the picture, the cable text and the statistics box hidden: their
    // room is kept, so nothing moves when they appear and the window is sized with them. The
    // picture's size comes from its header; the picture itself is read when first shown.
    cableImage->setMinimumSize(QImageReader(resourcePath(QStringLiteral("USBCable.png"))).size());
    for (QWidget *w : {static_cast<QWidget *>(cableImage), static_cast<QWidget *>(cableText),
                       static_cast<QWidget *>(statsBox)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }

    grid->setRowStretch(4, 1);
    grid->setColumnStretch(0, 1);
    return grid;
}

bool WelcomePage::isMfgMode() const
{
    const InstallerWizard *w = installerWizard();
    return w && w->isMfgMode();
}

void WelcomePage::cutLinks()
{
    retryTimer->stop();
    disconnect(api, &ApiManager::minVersionCompleted, this, nullptr);
    disconnect(api, &ApiManager::completed, this, nullptr);
    // A version request nobody waits for would run on, and its failure be said.
    if (versionSent)
        api->dropMinVersion();
    versionSent = false;
    step = Step::Idle;
    versionCheckAfterPaint = false;
}

void WelcomePage::endVisit()
{
    cutLinks();
    InstallerPage::endVisit();
}

void WelcomePage::initializePage()
{
    cutLinks();
    beginVisit();
    stepVisit = visit();

    statsBox->setChecked(logManager->isEnabled());

    if (isMfgMode()) {
        step = Step::Ready;
        showReady();
        emit netConnected();
    } else {
        cableImage->hide();
        cableText->hide();
        statsBox->hide();
        setLinkText(statusLabel, text(12));
        spinner->show();

        // The GET is the first TLS request (the trust anchors are read then): it goes once the
        // window has been painted, so the page shows at once.
        step = Step::CheckingVersion;
        if (painted)
            queueVersionCheck();
        else
            versionCheckAfterPaint = true;
    }

    InstallerPage::initializePage();
}

void WelcomePage::paintEvent(QPaintEvent *event)
{
    InstallerPage::paintEvent(event);
    painted = true;
    if (versionCheckAfterPaint) {
        versionCheckAfterPaint = false;
        queueVersionCheck();
    }
}

void WelcomePage::queueVersionCheck()
{
    // Queued: the window's paint in progress ends first.
    const quint64 v = stepVisit;
    QTimer::singleShot(0, this, [this, v] {
        if (step == Step::CheckingVersion && isCurrentVisit(v) && !versionSent)
            sendVersionCheck();
    });
}

void WelcomePage::sendVersionCheck()
{
    versionSent = true;
    connect(api, &ApiManager::minVersionCompleted, this, &WelcomePage::continueDeprecationCheck);
    api->getMinVersion(minVersionUrl(api->settings()));
}

void WelcomePage::showReady()
{
    spinner->hide();
    setLinkText(statusLabel, composeRich(MessageId(13), nextButtonPlainText(), MessageId(14)));
    if (cableImage->text().isEmpty())
        cableImage->setText(QStringLiteral("<img src=\"") +
                            resourcePath(QStringLiteral("USBCable.png")) + QStringLiteral("\" />"));
    cableImage->show();
    cableText->show();
    statsBox->show();
    // The page's only input appears now: the focus, left on the page while the checks ran,
    // goes to it, unless the user moved it meanwhile.
    if (focusIsIdle())
        takeFocus();
}

bool WelcomePage::parseMinVersion(const QByteArray &body, int *version)
{
    static const QRegularExpression number(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    const QByteArray trimmed = body.trimmed();
    if (!number.match(QString::fromLatin1(trimmed)).hasMatch())
        return false;
    bool ok = false;
    const int value = trimmed.toInt(&ok, 10);
    if (ok && version)
        *version = value;
    return ok;
}

void WelcomePage::continueDeprecationCheck(bool success, const QByteArray &body)
{
    disconnect(api, &ApiManager::minVersionCompleted, this, nullptr);
    if (step != Step::CheckingVersion || !isCurrentVisit(stepVisit))
        return;
    versionSent = false;

    int minimum = 0;
    if (success && !isMfgMode() && parseMinVersion(body, &minimum) && buildNumber() < minimum) {
        step = Step::TooOld;
        spinner->hide();
        setLinkText(statusLabel, composeRichLink(MessageId(35), downloadUrl(api->settings()),
                                                 text(42), MessageId(36)));
        return;
    }
    startPing();
}

void WelcomePage::startPing()
{
    step = Step::Pinging;
    connect(api, &ApiManager::completed, this, &WelcomePage::pongHandler, Qt::UniqueConnection);
    api->ping();
}

void WelcomePage::pongHandler(bool success)
{
    if (step != Step::Pinging || !isCurrentVisit(stepVisit))
        return;
    if (success) {
        disconnect(api, &ApiManager::completed, this, nullptr);
        step = Step::Ready;
        showReady();
        emit netConnected();
        return;
    }
    // The link to completed stays for the retry's result; the spinner keeps turning.
    step = Step::WaitingToRetry;
    setLinkText(statusLabel, text(15));
    retryTimer->start();
}

void WelcomePage::retryPing()
{
    if (step != Step::WaitingToRetry || !isCurrentVisit(stepVisit))
        return;
    const OrvalonWizard *w = wizard();
    if (w && w->isClosing())
        return; // the close's statistics upload must not be abandoned for a ping
    startPing();
}
