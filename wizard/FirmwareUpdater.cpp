#include "FirmwareUpdater.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "ApiManager.h"
#include "CommandTicket.h"
#include "DeviceManager.h"
#include "LogKey.h"
#include "LogManager.h"
#include "MessageCatalogue.h"

namespace {

QString text(int row)
{
    return QString::fromUtf8(uiText(MessageId(row)));
}

} // namespace

FirmwareUpdater::FirmwareUpdater(DeviceManager *dm, ApiManager *api, LogManager *log,
                                 QWidget *parent)
    : QGroupBox(text(39), parent), statusLabel(new QLabel), progressBar(new QProgressBar),
      apiManager(api), deviceManager(dm), logManager(log), writeTicket(new CommandTicket(dm, this))
{
    connect(writeTicket, &CommandTicket::dropped, this, &FirmwareUpdater::writeDropped);
    setObjectName(QStringLiteral("firmwareUpdater"));
    auto *heading = new QLabel(text(40));
    heading->setObjectName(QStringLiteral("fwHeadingLabel"));
    heading->setWordWrap(true);
    statusLabel->setObjectName(QStringLiteral("fwStatusLabel"));
    statusLabel->setWordWrap(true);
    progressBar->setObjectName(QStringLiteral("fwProgressBar"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading, 0);
    layout->addWidget(statusLabel, 0);
    layout->addWidget(progressBar, 0);
}

QString FirmwareUpdater::productName(int productId)
{
    static const struct
    {
        int id;
        const char *name;
    } names[] = {{240, "GYK     "}, {241, "HBQ V3  "}, {244, "MVF V2  "}, {245, "RDX V3  "},
                 {246, "CJT     "}, {247, "PLW     "}, {248, "RDX V2  "}, {250, "HBQ V1  "},
                 {251, "HBQ V2  "}, {253, "RDX V1  "}, {254, "MVF V1  "}};
    for (const auto &n : names)
        if (n.id == productId)
            return QString::fromLatin1(n.name);
    return QStringLiteral("Unknown product ID ") + QString::number(productId);
}

void FirmwareUpdater::dropLinks()
{
    disconnect(apiManager, &ApiManager::fwDownloadProgress, this, nullptr);
    disconnect(apiManager, &ApiManager::fwDownloadCompleted, this, nullptr);
    disconnect(deviceManager, &DeviceManager::fwUpdateProgress, this, nullptr);
    disconnect(deviceManager, &DeviceManager::fwUpdateDone, this, nullptr);
    writeTicket->forget();
}

void FirmwareUpdater::start()
{
    const int version = deviceManager->fwVersion();
    const int product = deviceManager->productId();
    // On every start, so the start after an update records the new version.
    if (logManager)
        logManager->log(LogKey::CurrentFw,
                        QVariantList{QString::number(version), productName(product)});
    // Links left by a visit the window cut off are gone already; none may survive a start.
    dropLinks();
    if (product == neverUpdatedProduct || startedOnce) {
        emit completed(false);
        return;
    }
    startedOnce = true;
    progressBar->setRange(0, 0);
    progressBar->setValue(0);
    statusLabel->setText(text(38));
    connect(apiManager, &ApiManager::fwDownloadProgress, this, &FirmwareUpdater::updatePb);
    connect(apiManager, &ApiManager::fwDownloadCompleted, this, &FirmwareUpdater::upgrade);
    state = State::Downloading;
    // The cloud may answer before this returns: everything above is in place first.
    apiManager->getFirmwareInfo(deviceManager->deviceId(false), deviceManager->deviceSecret(false),
                                static_cast<unsigned char>(version),
                                static_cast<unsigned char>(product));
}

void FirmwareUpdater::upgrade(bool up)
{
    if (state != State::Downloading)
        return;
    // The download's links go before the writing's are made: one source drives the bar.
    dropLinks();
    const QByteArray &image = apiManager->firmwareImage();
    // An empty image is nothing to write: no empty transfer, and no restart of the station.
    if (!up || image.isEmpty()) {
        state = State::Idle;
        emit completed(false);
        return;
    }
    progressBar->setRange(0, 0);
    progressBar->setValue(0);
    statusLabel->setText(text(41));
    connect(deviceManager, &DeviceManager::fwUpdateProgress, this, &FirmwareUpdater::updatePb);
    connect(deviceManager, &DeviceManager::fwUpdateDone, this, &FirmwareUpdater::done);
    state = State::Writing;
    emit started();
    // fwUpdate copies the image before it returns.
    writeTicket->give(
        [this, &image] { deviceManager->fwUpdate(image.constData(), int(image.size())); });
}

void FirmwareUpdater::done()
{
    if (state != State::Writing)
        return;
    dropLinks();
    // Busy while the station restarts.
    progressBar->setRange(0, 0);
    statusLabel->setText(text(59));
    state = State::Done;
    emit completed(true);
}

void FirmwareUpdater::writeDropped()
{
    // The ticket passes on only the write's drop.
    if (state != State::Writing)
        return;
    // The write never reached the station: a failed update, and the setup goes on with the
    // firmware the station has.
    dropLinks();
    state = State::Idle;
    emit completed(false);
}

void FirmwareUpdater::updatePb(qint64 current, qint64 total)
{
    if (total != -1)
        progressBar->setMaximum(int(total));
    progressBar->setValue(int(current));
}
