#pragma once
// The firmware box of the connection page: records the station's current firmware, asks the
// cloud for a fitting image (downloaded and checked by ApiManager), writes a verified image to
// the station and shows the progress of the writing. One update per run of the wizard.
//
// start() ends in exactly one completed(bool): true after an image was written, false when
// nothing was written (no image offered, a failed download or check, an empty image, the
// product that is never updated, or any start after the first that asked the cloud). A
// failure while writing never reaches the box: DeviceManager reports a station error and the
// window restarts the page, whose next start() then reports false at once. A write the station
// manager could not hand over (commandDropped) ends as a failed update: completed(false).
//
// The box neither shows nor hides itself; the page shows it on started(). Its status text
// changes in place from the write to the restart, so a listener on it hears each step.

#include <QGroupBox>
#include <QString>

class ApiManager;
class CommandTicket;
class DeviceManager;
class LogManager;
class QLabel;
class QProgressBar;

class FirmwareUpdater : public QGroupBox
{
    Q_OBJECT
public:
    FirmwareUpdater(DeviceManager *dm, ApiManager *api, LogManager *log, QWidget *parent = nullptr);

    // The product name of a hello-reply product id: 8 characters for the known products,
    // "Unknown product ID <n>" for the others.
    static QString productName(int productId);
    // The product the box never updates.
    static constexpr int neverUpdatedProduct = 246;
    // The text of the step under way ("Weather Station firmware upgrading" while the station is
    // written, "Rebooting Weather Station" while it restarts): what names the wait, so the page
    // gives it the focus while the box is shown.
    QLabel *statusText() const { return statusLabel; }

signals:
    void started();
    void completed(bool updated);

public slots:
    void start();

private slots:
    void updatePb(qint64 current, qint64 total);
    void upgrade(bool up);
    void done();
    void writeDropped();

private:
    enum class State { Idle, Downloading, Writing, Done };
    // Cuts every link of the two services to the box (download and writing alike).
    void dropLinks();

    QLabel *statusLabel;       // objectName "fwStatusLabel"
    QProgressBar *progressBar; // objectName "fwProgressBar"
    bool startedOnce = false;
    ApiManager *apiManager;
    DeviceManager *deviceManager;
    LogManager *logManager;
    State state = State::Idle;
    CommandTicket *writeTicket; // the image's write, whose drop ends the update
};
