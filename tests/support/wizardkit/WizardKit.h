#pragma once
// The page-test kit: the real window (InstallerWizard) with its real services over honest
// doubles, and preset answers for every message box, so a page test drives the wizard as a
// user would and never waits on a modal.
//
//  - WizardFixture: a SimulatedStation (plugged in), a started FakeCloud, and an InstallerWizard
//    whose DeviceManager runs over the station with the short test timings and whose
//    ApiManager talks to the cloud (cloud.clientSettings()); the window's close waits are short.
//    The station's id and secret are ones the cloud knows.
//  - BoxAnswers (the fixture's `answers`): installed as the SafeMessageBox runner. Each box is
//    answered by the first preset whose match is part of its text or its title, else by the
//    default answer (Ok); a preset may run an action while its box is "open" (to lose the
//    station during a box, say). Every box shown is logged (icon, title, text).
//
// Typical use:
//   WizardFixture f;                                 // window built, not shown yet
//   f.answers.answer(QStringLiteral("lost the connection"), QMessageBox::Ok);
//   f.wizard->show();
//   QVERIFY(f.waitForPage(&f.wizard->connectionPage));
//   f.station.unplug();
//   QTRY_COMPARE(f.answers.count(QStringLiteral("lost the connection")), 1);
//   QVERIFY(f.find<QLabel>(QStringLiteral("titleLabel"))->isVisible());
//   f.screenshot(QStringLiteral("connection-lost"));  // /tmp/orvalon-shots/connection-lost.png
//
// Losing the station while a box is open:
//   f.answers.answer(QStringLiteral("Continue?"), QMessageBox::Yes,
//                    [&f] { f.postStationLoss(); });
//
// A station interface change: f.postInterfaceChange(). Other windows over the same doubles (a
// test subclass of OrvalonWizard): WizardFixture::testServices(cloud) and testTimings().
//
// Mind: the window's restart (station loss, interface change) cuts every connection of the
// signals DeviceManager and ApiManager declare, a test's QSignalSpy on them included; make such
// spies again after a restart, or spy on the pages and the window instead.
//
// The kit's interface only grows; page tests of every area build on it.

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

#include "BuildSettings.h"
#include "DeviceManagerFixture.h"
#include "FakeCloud.h"
#include "InstallerWizard.h"
#include "SafeMessageBox.h"

// Stands in for the system browser: installed with QDesktopServices::setUrlHandler for the
// schemes a test names, it records every address the wizard hands over.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// One box as the user saw it.
struct ShownBox
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
};

class BoxAnswers
{
public:
    using Action = std::function<void()>;

    // Installs itself as the runner of every SafeMessageBox; the destructor restores the
    // default runner.
    BoxAnswers();
    ~BoxAnswers();
    BoxAnswers(const BoxAnswers &) = delete;
    BoxAnswers &operator=(const BoxAnswers &) = delete;

    // Boxes whose text or title contains match are answered with button (a
    // QMessageBox::StandardButton); action, when given, runs first, while the box is open.
    // Earlier presets win over later ones.
    void answer(const QString &match, int button, Action action = Action());
    // The answer of a box no preset matches (Ok unless set).
    void setDefault(int button) { defaultButton = button; }
    void clear();

    // Every box shown, in order.
    const QList<ShownBox> &shown() const { return log; }
    // How many boxes shown so far contain match in their text or title.
    int count(const QString &match) const;
    // The last box shown (empty when none).
    ShownBox last() const { return log.isEmpty() ? ShownBox() : log.last(); }

private:
    struct Preset
    {
        QString match;
        int button;
        Action action;
    };
    int run(SafeMessageBox &box);

    QList<Preset> presets;
    QList<ShownBox> log;
    int defaultButton = QMessageBox::Ok;
};

class WizardFixture
{
public:
    // The window's waits for tests: the close wait and the Wi-Fi release wait, short.
    static OrvalonWizard::Timings testTimings();
    // Services over this station and this cloud: DeviceManager with the short test timings,
    // ApiManager with cloud.clientSettings(). Owned by whoever takes them (the window).
    static WizardServices testServices(const FakeCloud &cloud);

    // mode: a WizardMode. cfg: the station's link behaviour (SimulatedStation).
    explicit WizardFixture(int mode = NormalMode, const simstation_config_t *cfg = nullptr);
    ~WizardFixture();
    WizardFixture(const WizardFixture &) = delete;
    WizardFixture &operator=(const WizardFixture &) = delete;

    DeviceManager *devices() const { return wizard->devices(); }
    ApiManager *api() const { return wizard->apiManager(); }
    LogManager *log() const { return wizard->statistics(); }

    // Spins the event loop until page is the window's current page.
    bool waitForPage(const QWidget *page, int ms = 10000) const;
    // The window's descendant with this objectName (null when none).
    template <typename T = QWidget> T *find(const QString &objectName) const
    {
        return wizard->findChild<T *>(objectName);
    }
    // A station loss as the worker reports it (what an unplug during a command gives),
    // delivered at once on the GUI thread.
    void postStationLoss();
    // A change of the station's network interface as the worker reports it (result -3).
    void postInterfaceChange();
    // Saves the window's picture to /tmp/orvalon-shots/<name>.png for people to look at;
    // returns the path (empty when it could not be written).
    QString screenshot(const QString &name) const { return saveScreenshot(wizard.get(), name); }
    static QString saveScreenshot(QWidget *widget, const QString &name);

    SimulatedStation station;
    FakeCloud cloud;
    BoxAnswers answers;
    std::unique_ptr<InstallerWizard> wizard;
};
