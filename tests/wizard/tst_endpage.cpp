// The final page in the real window: the real DeviceManager over the simulated station (its
// radio modules scripted in item 12), the real ApiManager against the fake cloud, message boxes
// answered by preset answers.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QUrl>

#include <functional>
#include <memory>

#include "ApiManager.h"
#include "AssociationDialog.h"
#include "BuildSettings.h"
#include "ConnectionRig.h"
#include "FakeCloud.h"
#include "InstallerWizard.h"
#include "LogCapture.h"
#include "LogKey.h"
#include "LogManager.h"
#include "MessageCatalogue.h"
#include "ModulesManager.h"
#include "MyEndPage.h"
#include "ReadAloud.h"
#include "SafeMessageBox.h"
#include "TabRound.h"
#include "WaitTextFocus.h"
#include "WaitUntil.h"
#include "WizardKit.h"

using Script = FakeCloud::Script;

namespace {

const QByteArray &kStationSecret = FakeCloud::kStationSecret;

QString text(int row)
{
    return QString::fromUtf8(uiText(MessageId(row)));
}

// Types text as key presses carrying it (QTest's key clicks take Latin-1 letters only).
void typeInto(QWidget *w, const QString &t)
{
    for (const QChar c : t) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

Script failedWith(int code)
{
    Script s;
    s.body = "{\"status\":\"failed\",\"error\":{\"code\":" + QByteArray::number(code) +
             ",\"message\":\"refused\"}}";
    return s;
}

Script okBody(const QByteArray &bodyJson)
{
    Script s;
    s.body = "{\"status\":\"ok\",\"body\":" + bodyJson + "}";
    return s;
}

Script dropped()
{
    Script s;
    s.drop = true;
    return s;
}

// A radio module of the simulated station and what the cloud says of it.
struct Module
{
    QByteArray mac;  // "02:00:00:00:00:0a"
    int associate;   // 0: associatemodule ok, else its error code
    QByteArray type; // getdevicetype's "type"; empty: that request fails
};

Module module(char last, int associate = 0, const QByteArray &type = "OVModule2")
{
    return {QByteArray("02:00:00:00:00:0") + last, associate, type};
}

QByteArray macBytes(const QByteArray &text)
{
    return QByteArray::fromHex(QByteArray(text).replace(':', ""));
}

} // namespace

Q_DECLARE_METATYPE(QList<Module>)
Q_DECLARE_METATYPE(FakeCloud::Script)

// The kit's window over the simulated station (its modules in item 12) and the fake cloud (its
// answer for each module), with what the final page's tests look at.
class Rig
{
public:
    Rig(int mode, const QList<Module> &modules) : f(mode)
    {
        sb_set_delete_compacts(f.station.behaviour(), 1);
        for (int i = 0; i < modules.size(); ++i) {
            QByteArray rec = macBytes(modules[i].mac);
            rec.append(char(1)).append(3, '\0');
            sb_config_set(f.station.behaviour(), 12, uint8_t(i), rec.constData(),
                          size_t(rec.size()));
        }
        for (const Module &m : modules) {
            if (m.associate)
                f.cloud.setFieldScript("/api/associatemodule", QStringLiteral("module_id"), m.mac,
                                       failedWith(m.associate));
            f.cloud.setFieldScript("/mgt/getdevicetype", QStringLiteral("device_id"), m.mac,
                                   m.type.isEmpty() ? failedWith(9)
                                                    : okBody("{\"type\":\"" + m.type + "\"}"));
        }
    }

    DeviceManager *dm() const { return f.devices(); }
    MyEndPage *page() const { return &f.wizard->endPage; }
    template <typename T> T *child(const char *name) const
    {
        return page()->findChild<T *>(QString::fromLatin1(name));
    }
    AssociationDialog *dialog() const { return child<AssociationDialog>("associationDialog"); }
    QString title() const { return child<QLabel>("titleLabel")->text(); }
    QString status() const { return child<QLabel>("statusLabel")->text(); }
    QPushButton *next() const { return child<QPushButton>("nextButton"); }
    bool onFinalScreen() const { return title().contains(text(16)); }
    const QList<ShownBox> &boxes() const { return f.answers.shown(); }

    // Connects the station and reads its identity, as the connection page leaves it.
    bool identify()
    {
        ThreadSpy connected(dm(), &DeviceManager::deviceConnected);
        dm()->connectDevice();
        // The keep-alive ping that follows the connection must end before the next command,
        // which is dropped when it still runs after the hand-over wait.
        if (!DeviceManagerFixture::waitFor(connected) || !DeviceManagerFixture::waitIdle(*dm()))
            return false;
        ThreadSpy ids(dm(), &DeviceManager::deviceGotIDs);
        dm()->getDeviceIDs();
        return DeviceManagerFixture::waitFor(ids);
    }
    // The station identified, the window shows the final page (and no page before it).
    bool enter()
    {
        if (!identify())
            return false;
        f.wizard->setCurrentWidget(page());
        static_cast<QWidget *>(f.wizard.get())->show();
        return f.waitForPage(page());
    }

    // Form fields of every request to an /api or /mgt method.
    QList<QMap<QString, QByteArray>> forms(const QByteArray &path) const
    {
        QList<QMap<QString, QByteArray>> out;
        for (const FakeCloud::Request &r : f.cloud.requestsTo(path))
            out << r.form;
        return out;
    }
    // The naming requests as "station_name/module_name" or "module_id/module_name".
    QStringList namings() const
    {
        QStringList out;
        for (const auto &form : forms("/api/modifydevicename")) {
            const QByteArray who = form.contains(QStringLiteral("station_name"))
                                       ? form.value(QStringLiteral("station_name"))
                                       : form.value(QStringLiteral("module_id"));
            out << QString::fromUtf8(who + '/' + form.value(QStringLiteral("module_name")));
        }
        return out;
    }
    // The module MAC texts the station still lists.
    QList<QByteArray> stationModules() const
    {
        QList<QByteArray> out;
        for (int i = 0; i < 32; ++i) {
            unsigned char rec[16];
            const int n = sb_config_get(f.station.behaviour(), 12, uint8_t(i), rec, sizeof rec);
            if (n < 6)
                break;
            out << QByteArray(reinterpret_cast<const char *>(rec), 6).toHex(':');
        }
        return out;
    }
    // Values of the statistics records with this key: those uploaded at a close, then those
    // of the log as it stands.
    QVariantList records(const QString &key) const
    {
        QVariantList all;
        for (const FakeCloud::Request &r : f.cloud.requestsTo("/api/storestats"))
            all << FakeCloud::decodeStatsLog(r.form.value(QStringLiteral("log"))).toList();
        all << f.log()->snapshot();
        QVariantList out;
        for (const QVariant &r : all) {
            const QVariantMap m = r.toMap();
            if (m.contains(key))
                out << m.value(key);
        }
        return out;
    }

    WizardFixture f;
};

class TestEndPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void moduleWalk_data();
    void moduleWalk();
    void naming_data();
    void naming();
    void okNeedsThreeToFifteenCharacters_data();
    void okNeedsThreeToFifteenCharacters();
    void namingFieldReadAloud_data();
    void namingFieldReadAloud();
    void namingFieldHeardOncePerMove_data();
    void namingFieldHeardOncePerMove();
    void namingOkPressedByReturn_data();
    void namingOkPressedByReturn();
    void namingWaitHeardOnce_data();
    void namingWaitHeardOnce();
    void typedWhereTheFocusIs_data();
    void typedWhereTheFocusIs();
    void association_data();
    void association();
    void emailIsShownAsText_data();
    void emailIsShownAsText();
    void onlyHttpsLinksOpen();
    void tabRoundOfFinalScreen_data();
    void tabRoundOfFinalScreen();
    void restartWhileDialogOpen();
    void stationLostDuringOutdoorModuleBox();
    void shortcutFollowsTheBoxAtNext_data();
    void shortcutFollowsTheBoxAtNext();
    void reentryStartsAfresh();
    void slowStationBeforeRemoval_data();
    void slowStationBeforeRemoval();
    void otherCallersRemovalDropped();
    void screenshots();

private:
    void collect(Rig &rig);

    QTemporaryDir home;
    QList<QByteArray> secretsSeen;
    QStringList statisticsSeen;
};

void TestEndPage::initTestCase()
{
    LogCapture::install();
    QVERIFY(home.isValid());
    // The desktop shortcut lands in this home's Desktop, never the real one.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Desktop")));
}

void TestEndPage::cleanup()
{
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::topLevelWidgets().isEmpty(), 5000);
}

// Tokens and statistics of a run, for the secrets check at the end.
void TestEndPage::collect(Rig &rig)
{
    for (const FakeCloud::Request &r : rig.f.cloud.requests()) {
        for (const char *field : {"access_token", "access_token_device"})
            secretsSeen << r.form.value(QString::fromLatin1(field));
        if (r.path == "/api/storestats")
            statisticsSeen << QString::fromUtf8(
                QJsonDocument::fromVariant(
                    FakeCloud::decodeStatsLog(r.form.value(QStringLiteral("log"))))
                    .toJson());
    }
    for (const QVariant &rec : rig.f.log()->snapshot())
        statisticsSeen << QString::fromUtf8(QJsonDocument::fromVariant(rec).toJson());
}

// No password, token or station secret reached a log line or a statistics record.
void TestEndPage::cleanupTestCase()
{
    QList<QByteArray> all = secretsSeen;
    all << FakeCloud::kUserPassword << QByteArray("wrong-pa55") << kStationSecret
        << FakeCloud::kClientSecret << FakeCloud::kMgtKey;
    QVERIFY(!LogCapture::lines().isEmpty());
    QVERIFY(!statisticsSeen.isEmpty());
    const QStringList leaks = LogCapture::leaks(LogCapture::lines() + statisticsSeen, all);
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(QLatin1Char('\n'))));
}

// The walk over the station's modules: a module the cloud says belongs to another station is
// removed from the station and its type looked up; when that is the outdoor module the setup
// ends with row 31 after the walk.
void TestEndPage::moduleWalk_data()
{
    QTest::addColumn<QList<Module>>("modules");
    QTest::addColumn<QList<QByteArray>>("left");     // modules the station keeps
    QTest::addColumn<QVariantList>("notAssociated"); // "ModuleNotAssociated" values
    QTest::addColumn<bool>("fails");                 // row 31, then the close

    const Module a = module('a'), b = module('b'), c = module('c');
    QTest::newRow("no-modules") << QList<Module>{} << QList<QByteArray>{} << QVariantList{}
                                << false;
    QTest::newRow("one-module-ok")
        << QList<Module>{a} << QList<QByteArray>{a.mac} << QVariantList{} << false;
    const Module rain = module('a', 34, "OVModule3");
    QTest::newRow("elsewhere-rain-gauge")
        << QList<Module>{rain} << QList<QByteArray>{}
        << QVariantList{QVariantList{QString::fromLatin1(rain.mac), QStringLiteral("OVModule3")}}
        << false;
    const Module outdoor = module('a', 34, "OVModule1"), wind = module('b', 34, "OVModule4");
    QTest::newRow("elsewhere-outdoor-then-wind")
        << QList<Module>{outdoor, wind} << QList<QByteArray>{}
        << QVariantList{QVariantList{QString::fromLatin1(outdoor.mac), QStringLiteral("OVModule1")},
                        QVariantList{QString::fromLatin1(wind.mac), QStringLiteral("OVModule4")}}
        << true;
    const Module unknown = module('a', 34, QByteArray());
    QTest::newRow("elsewhere-type-unknown")
        << QList<Module>{unknown} << QList<QByteArray>{}
        << QVariantList{QVariantList{QString::fromLatin1(unknown.mac)}} << false;
    QTest::newRow("other-error-passed-over")
        << QList<Module>{module('a', 10)} << QList<QByteArray>{a.mac} << QVariantList{} << false;
    const Module middle = module('b', 34, "OVModule2");
    QTest::newRow("middle-one-elsewhere")
        << QList<Module>{a, middle, c} << QList<QByteArray>{a.mac, c.mac}
        << QVariantList{QVariantList{QString::fromLatin1(middle.mac), QStringLiteral("OVModule2")}}
        << false;
}

void TestEndPage::moduleWalk()
{
    QFETCH(QList<Module>, modules);
    QFETCH(QList<QByteArray>, left);
    QFETCH(QVariantList, notAssociated);
    QFETCH(bool, fails);
    Rig rig(NormalMode, modules);
    QVERIFY(rig.enter());
    QSignalSpy quit(rig.f.wizard.get(), &OrvalonWizard::quitApp);
    if (fails) {
        QTRY_COMPARE_WITH_TIMEOUT(int(rig.boxes().size()), 1, 20000);
        QCOMPARE(rig.boxes()[0].icon, QMessageBox::Critical);
        QCOMPARE(rig.boxes()[0].title, text(MsgWizardTitle));
        QCOMPARE(rig.boxes()[0].text, text(31));
        QTRY_VERIFY_WITH_TIMEOUT(rig.f.wizard->isClosing(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.forms("/api/storestats").size(), 1, 5000);
        QVERIFY(rig.forms("/api/getdevice").isEmpty());
        QVERIFY(!rig.onFinalScreen());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(rig.onFinalScreen(), 20000);
        QVERIFY(rig.boxes().isEmpty());
        QCOMPARE(rig.forms("/api/getdevice").size(), 1);
    }
    // Every module was offered to the cloud once, in the station's order, not as manual.
    QList<QByteArray> offered;
    for (const auto &f : rig.forms("/api/associatemodule")) {
        offered << f.value(QStringLiteral("module_id"));
        QVERIFY(!f.contains(QStringLiteral("manual")));
    }
    QList<QByteArray> all;
    QList<QByteArray> paired;
    for (const Module &m : modules) {
        all << m.mac;
        if (m.associate == 34)
            paired << m.mac;
    }
    QCOMPARE(offered, all);
    QCOMPARE(rig.stationModules(), left);
    QCOMPARE(rig.records(LogKey::ModuleNotAssociated), notAssociated);
    QVariantList pairedRecords;
    for (const QByteArray &m : paired)
        pairedRecords << QString::fromLatin1(m);
    QCOMPARE(rig.records(LogKey::ModuleAlreadyPaired), pairedRecords);
    collect(rig);
}

// Naming: only when the cloud lacks a name; the station first ("Indoor" as its module name),
// then each module of the station as "Outdoor". A refused station name sends the user back to
// the name, and the next OK names everything again; a refused module name passes that module
// over; a module removed in this visit is not named.
void TestEndPage::naming_data()
{
    QTest::addColumn<QList<Module>>("modules");
    QTest::addColumn<QByteArray>("deviceBody"); // getdevice's body; empty: the request fails
    QTest::addColumn<QString>("prefilled");     // the name row's text; null: no naming row
    QTest::addColumn<QStringList>("typed");     // names entered, each followed by OK
    QTest::addColumn<QStringList>("refused");   // station names or module MACs the cloud refuses
    QTest::addColumn<QStringList>("namings");   // the naming requests, in order
    QTest::addColumn<int>("warnings");          // row-53 boxes

    const Module a = module('a'), b = module('b');
    const QString in = text(MsgIndoor), out = text(MsgOutdoor);
    const QString ma = QString::fromLatin1(a.mac), mb = QString::fromLatin1(b.mac);
    QTest::newRow("names-known") << QList<Module>{a}
                                 << QByteArray(
                                        "{\"station_name\":\"Home\",\"module_name\":\"Indoor\"}")
                                 << QString() << QStringList{} << QStringList{} << QStringList{}
                                 << 0;
    QTest::newRow("getdevice-fails") << QList<Module>{a} << QByteArray() << QString()
                                     << QStringList{} << QStringList{} << QStringList{} << 0;
    QTest::newRow("station-name-only")
        << QList<Module>{a, b} << QByteArray("{\"station_name\":\"Garden\"}") << "Garden"
        << QStringList{QString()} << QStringList{}
        << QStringList{"Garden/" + in, ma + '/' + out, mb + '/' + out} << 0;
    QTest::newRow("long-name-cut-to-15")
        << QList<Module>{} << QByteArray("{\"station_name\":\"Weather station 12345\"}")
        << "Weather station" << QStringList{QString()} << QStringList{}
        << QStringList{"Weather station/" + in} << 0;
    QTest::newRow("no-names") << QList<Module>{a} << QByteArray("{}") << "" << QStringList{"Home"}
                              << QStringList{} << QStringList{"Home/" + in, ma + '/' + out} << 0;
    QTest::newRow("station-name-refused")
        << QList<Module>{a} << QByteArray("{}") << "" << QStringList{"B@d", "Good"}
        << QStringList{"B@d"} << QStringList{"B@d/" + in, "Good/" + in, ma + '/' + out} << 1;
    QTest::newRow("module-name-refused-passed-over")
        << QList<Module>{a, b} << QByteArray("{}") << "" << QStringList{"Home"} << QStringList{ma}
        << QStringList{"Home/" + in, ma + '/' + out, mb + '/' + out} << 0;
    QTest::newRow("removed-module-not-named")
        << QList<Module>{a, module('b', 34, "OVModule3")} << QByteArray("{}") << ""
        << QStringList{"Home"} << QStringList{} << QStringList{"Home/" + in, ma + '/' + out} << 0;
}

void TestEndPage::naming()
{
    QFETCH(QList<Module>, modules);
    QFETCH(QByteArray, deviceBody);
    QFETCH(QString, prefilled);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, refused);
    QFETCH(QStringList, namings);
    QFETCH(int, warnings);
    Rig rig(NormalMode, modules);
    rig.f.cloud.setScript("/api/getdevice",
                          deviceBody.isEmpty() ? failedWith(9) : okBody(deviceBody));
    for (const QString &r : refused) {
        const bool mac = r.count(QLatin1Char(':')) == 5;
        rig.f.cloud.setFieldScript("/api/modifydevicename",
                                   mac ? QStringLiteral("module_id")
                                       : QStringLiteral("station_name"),
                                   r.toUtf8(), failedWith(36));
    }
    QVERIFY(rig.enter());
    auto *nameEdit = rig.child<QLineEdit>("nameEdit");
    auto *ok = rig.child<QPushButton>("okButton");

    if (prefilled.isNull()) {
        QTRY_VERIFY_WITH_TIMEOUT(rig.onFinalScreen(), 20000);
        QVERIFY(rig.namings().isEmpty());
        QCOMPARE(rig.forms("/api/associateifipmatch").size(), 1);
        collect(rig);
        return;
    }
    for (int i = 0; i < typed.size(); ++i) {
        QTRY_VERIFY_WITH_TIMEOUT(nameEdit->isVisible() && nameEdit->isEnabled(), 20000);
        QCOMPARE(rig.status(), text(33));
        QVERIFY(ok->isVisible());
        if (i == 0)
            QCOMPARE(nameEdit->text(), prefilled);
        if (!typed[i].isNull()) {
            nameEdit->clear();
            QTest::keyClicks(nameEdit, typed[i]);
        }
        QVERIFY(ok->isEnabled());
        QVERIFY(rig.forms("/api/associateifipmatch").isEmpty());
        // Return in the field is the OK button.
        QTest::keyClick(nameEdit, Qt::Key_Return);
        QVERIFY(!nameEdit->isEnabled());
        if (i + 1 < typed.size())
            QTRY_COMPARE_WITH_TIMEOUT(int(rig.boxes().size()), i + 1, 20000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.onFinalScreen(), 20000);
    QCOMPARE(rig.namings(), namings);
    QCOMPARE(int(rig.boxes().size()), warnings);
    for (const ShownBox &box : rig.boxes()) {
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.text, text(53));
    }
    QCOMPARE(rig.forms("/api/associateifipmatch").size(), 1);
    // A module whose name was refused is passed over, and the log says so.
    for (const QString &r : refused) {
        if (r.count(QLatin1Char(':')) != 5)
            continue;
        bool logged = false;
        for (const QString &line : LogCapture::lines())
            logged = logged || (line.contains(QStringLiteral("passed over")) && line.contains(r));
        QVERIFY2(logged, qPrintable(r));
    }
    collect(rig);
}

void TestEndPage::typedWhereTheFocusIs_data()
{
    QTest::addColumn<QStringList>("typed");   // names typed, each followed by Return
    QTest::addColumn<QStringList>("namings"); // station names the cloud was sent
    QTest::newRow("name-taken") << QStringList{"Home"} << QStringList{"Home"};
    QTest::newRow("name-refused-then-taken")
        << QStringList{"B@d", "Good"} << QStringList{"B@d", "Good"};
}

// Guards against a naming row that does not take the focus (what is typed is lost), also after
// a refused name, and against a final screen on which Return reaches nothing.
void TestEndPage::typedWhereTheFocusIs()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, namings);
    Rig rig(NormalMode, {});
    rig.f.cloud.setScript("/api/getdevice", okBody("{}"));
    rig.f.cloud.setFieldScript("/api/modifydevicename", QStringLiteral("station_name"), "B@d",
                               failedWith(36));
    QVERIFY(rig.enter());
    QVERIFY(QTest::qWaitForWindowActive(rig.f.wizard.get()));
    auto *nameEdit = rig.child<QLineEdit>("nameEdit");
    for (int i = 0; i < typed.size(); ++i) {
        QTRY_VERIFY_WITH_TIMEOUT(nameEdit->isVisible() && nameEdit->isEnabled(), 20000);
        if (i > 0) // the refused name is still there, to be corrected
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), typed[i]);
        QCOMPARE(nameEdit->text(), typed[i]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!nameEdit->isEnabled());
        if (i + 1 < typed.size())
            QTRY_COMPARE_WITH_TIMEOUT(int(rig.boxes().size()), i + 1, 20000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.onFinalScreen(), 20000);
    QStringList sent;
    for (const auto &form : rig.forms("/api/modifydevicename"))
        sent << QString::fromUtf8(form.value(QStringLiteral("station_name")));
    QCOMPARE(sent, namings);

    // The final screen: its first input has the focus, and Return there finishes the setup.
    QCOMPARE(QApplication::focusWidget(), rig.child<QCheckBox>("shortcutBox"));
    QSignalSpy quit(rig.f.wizard.get(), &OrvalonWizard::quitApp);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(rig.f.wizard->isClosing());
    QVERIFY(quit.wait(10000));
    collect(rig);
}

// OK is offered for names of 3 to 15 characters; the field takes no more than 15.
void TestEndPage::okNeedsThreeToFifteenCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("empty") << ""
                           << "" << false;
    QTest::newRow("2") << "ab"
                       << "ab" << false;
    QTest::newRow("3") << "abc"
                       << "abc" << true;
    QTest::newRow("15") << "abcdefghijklmno"
                        << "abcdefghijklmno" << true;
    QTest::newRow("16-typed") << "abcdefghijklmnop"
                              << "abcdefghijklmno" << true;
}

void TestEndPage::okNeedsThreeToFifteenCharacters()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(bool, enabled);
    Rig rig(NormalMode, {});
    rig.f.cloud.setScript("/api/getdevice", okBody("{}"));
    QVERIFY(rig.enter());
    auto *nameEdit = rig.child<QLineEdit>("nameEdit");
    QTRY_VERIFY_WITH_TIMEOUT(nameEdit->isVisible(), 20000);
    QTest::keyClicks(nameEdit, name);
    QCOMPARE(nameEdit->text(), shown);
    QCOMPARE(rig.child<QPushButton>("okButton")->isEnabled(), enabled);
    QTest::keyClick(nameEdit, Qt::Key_Return);
    if (!enabled)
        QVERIFY(nameEdit->isEnabled()); // Return did nothing
    collect(rig);
}

void TestEndPage::namingFieldReadAloud_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("en") << "en_US";
    QTest::newRow("de") << "de_DE";
    QTest::newRow("zh_TW") << "zh_TW";
}

// A screen reader reads the naming field by the prompt shown beside it, with the length rule as
// its description. Guards against a field that reads no name of its own, only its description.
void TestEndPage::namingFieldReadAloud()
{
    QFETCH(QString, locale);
    setLanguage(languageIndex(locale.toLatin1().constData()));
    const auto english = qScopeGuard([] { setLanguage(EnglishLanguage); });
    Rig rig(NormalMode, {});
    rig.f.cloud.setScript("/api/getdevice", okBody("{}"));
    QVERIFY(rig.enter());
    auto *nameEdit = rig.child<QLineEdit>("nameEdit");
    QTRY_VERIFY_WITH_TIMEOUT(nameEdit->isVisible(), 20000);
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(nameEdit);
    QVERIFY(field);
    QCOMPARE(field->role(), QAccessible::EditableText);
    QCOMPARE(rig.status(), text(33));
    QCOMPARE(field->text(QAccessible::Name), rig.status());
    QCOMPARE(field->text(QAccessible::Description), text(34));
    QVERIFY(field->text(QAccessible::Name) != field->text(QAccessible::Description));
    collect(rig);
}

void TestEndPage::namingFieldHeardOncePerMove_data()
{
    QTest::addColumn<bool>("backward");
    QTest::newRow("tab") << false;
    QTest::newRow("shift-tab") << true;
}

// Tab and Shift+Tab round the naming step are heard as one focus event per move, for the widget
// the keys then go to. Guards against the prompt beside the field ("Enter a name to identify
// your station:") taking the last focus event after the field's.
void TestEndPage::namingFieldHeardOncePerMove()
{
    QFETCH(bool, backward);
    Rig rig(NormalMode, {});
    rig.f.cloud.setScript("/api/getdevice", okBody("{}"));
    QVERIFY(rig.enter());
    auto *nameEdit = rig.child<QLineEdit>("nameEdit");
    QTRY_VERIFY_WITH_TIMEOUT(nameEdit->isVisible() && nameEdit->isEnabled(), 20000);
    QVERIFY(QTest::qWaitForWindowActive(rig.f.wizard.get()));
    nameEdit->setFocus(Qt::OtherFocusReason);
    // A name typed, so OK is a stop too.
    QTest::keyClick(nameEdit, Qt::Key_X);
    bool reachedField = false;
    for (int move = 0; move < 8; ++move) {
        const QString fault = backward ? readaloud::heardOneMove(Qt::Key_Backtab, Qt::ShiftModifier)
                                       : readaloud::heardOneMove(Qt::Key_Tab);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        reachedField = reachedField || QApplication::focusWidget() == nameEdit;
    }
    QVERIFY(reachedField);
    collect(rig);
}

void TestEndPage::namingOkPressedByReturn_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("space") << int(Qt::Key_Space);
    QTest::newRow("return") << int(Qt::Key_Return);
}

// The naming step's OK, focused, names the station under Return as under Space. Guards against
// a button outside a dialog that lets Return pass to the page, where it does nothing.
void TestEndPage::namingOkPressedByReturn()
{
    QFETCH(int, key);
    Rig rig(NormalMode, {});
    rig.f.cloud.setScript("/api/getdevice", okBody("{}"));
    QVERIFY(rig.enter());
    auto *nameEdit = rig.child<QLineEdit>("nameEdit");
    auto *ok = rig.child<QPushButton>("okButton");
    QTRY_VERIFY_WITH_TIMEOUT(nameEdit->isVisible() && nameEdit->isEnabled(), 20000);
    QVERIFY(QTest::qWaitForWindowActive(rig.f.wizard.get()));
    QTest::keyClicks(nameEdit, QStringLiteral("Garden"));
    QVERIFY(ok->isEnabled());
    ok->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ok, Qt::Key(key));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.namings().isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.onFinalScreen(), 20000);
    collect(rig);
}

void TestEndPage::namingWaitHeardOnce_data()
{
    QTest::addColumn<bool>("onOk");     // Return on the focused OK, else in the name field
    QTest::addColumn<bool>("noAccount"); // no account by address: the account dialog follows
    QTest::newRow("return-on-ok-to-dialog") << true << true;
    QTest::newRow("return-in-field-to-dialog") << false << true;
    QTest::newRow("return-on-ok-to-final-screen") << true << false;
}

// From Return on the naming step to where the user goes on (the account dialog's e-mail, or
// the final screen), a wait the cloud answers at once is heard only where the user goes on:
// never on the name field again as OK and the field are disabled, never on the wait's text
// that a screen reader would find already changed. Guards against the focus running from the
// disabled OK to the name field and on while the names are sent.
void TestEndPage::namingWaitHeardOnce()
{
    QFETCH(bool, onOk);
    QFETCH(bool, noAccount);
    Rig rig(NormalMode, {});
    rig.f.cloud.setScript("/api/getdevice", okBody("{}"));
    if (noAccount)
        rig.f.cloud.setScript("/api/associateifipmatch", failedWith(33));
    QVERIFY(rig.enter());
    QVERIFY(QTest::qWaitForWindowActive(rig.f.wizard.get()));
    auto *nameEdit = rig.child<QLineEdit>("nameEdit");
    auto *ok = rig.child<QPushButton>("okButton");
    QTRY_VERIFY_WITH_TIMEOUT(nameEdit->isVisible() && nameEdit->isEnabled(), 20000);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(nameEdit));
    QTest::keyClicks(nameEdit, QStringLiteral("Garden"));
    QWidget *pressed = onOk ? static_cast<QWidget *>(ok) : nameEdit;
    pressed->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), pressed);
    QWidget *goesOn = noAccount
        ? static_cast<QWidget *>(rig.dialog()->findChild<QLineEdit *>(QStringLiteral("emailEdit")))
        : rig.child<QCheckBox>("shortcutBox");
    // Longer than any answer of the fake cloud: the wait ends before its text would speak.
    WaitTextFocus::setDelay(600000);
    const auto usualDelay = qScopeGuard([] { WaitTextFocus::setDelay(-1); });
    readaloud::FocusLog heard;
    QTest::keyClick(pressed, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), goesOn, 20000);
    QCOMPARE(rig.namings(), QStringList{"Garden/" + text(MsgIndoor)});
    WaitTextFocus::settlePending();
    QStringList names = heard.objectNames();
    QVERIFY2(heard.misheard().isEmpty() && names.removeDuplicates() == 0 &&
                 heard.last() == goesOn,
             qPrintable(heard.describe()));
    QVERIFY2(!names.contains(nameEdit->objectName()) && !names.contains(ok->objectName()),
             qPrintable(heard.describe()));
    QCOMPARE(heard.objectNames(), QStringList{goesOn->objectName()});
    if (noAccount)
        rig.dialog()->reject();
    QTRY_VERIFY_WITH_TIMEOUT(rig.onFinalScreen(), 20000);
    collect(rig);
}

// The association by address and the account dialog, in both modes: who opens the dialog, what
// the final screen shows, and that the place is recorded in every case.
void TestEndPage::association_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<Script>("ipMatch");
    QTest::addColumn<QString>("action"); // in the dialog: signin, wrong, unknown, netfail, cancel
    QTest::addColumn<bool>("dialog");    // the dialog opened by itself
    QTest::addColumn<int>("dialogMessage"); // row shown in the dialog before the cancel; 0 none
    QTest::addColumn<QString>("email");     // shown on the final screen; empty: the link

    const QString user = QString::fromUtf8(FakeCloud::kUserEmail);
    const Script noAccount = failedWith(33);
    QTest::newRow("mail-known") << int(NormalMode) << Script() << "" << false << 0 << user;
    QTest::newRow("empty-mail") << int(NormalMode) << okBody("{\"mail\":\"\"}") << "" << false << 0
                                << "";
    QTest::newRow("no-mail") << int(NormalMode) << okBody("{}") << "" << false << 0 << "";
    QTest::newRow("other-failure") << int(NormalMode) << failedWith(10) << "" << false << 0 << "";
    QTest::newRow("no-account-sign-in")
        << int(NormalMode) << noAccount << "signin" << true << 0 << user;
    QTest::newRow("no-account-cancel")
        << int(NormalMode) << noAccount << "cancel" << true << 0 << "";
    QTest::newRow("no-account-wrong-password")
        << int(NormalMode) << noAccount << "wrong" << true << 11 << "";
    QTest::newRow("no-account-unknown-account")
        << int(NormalMode) << noAccount << "unknown" << true << 11 << "";
    QTest::newRow("no-account-network-failure")
        << int(NormalMode) << noAccount << "netfail" << true << 7 << "";
    QTest::newRow("mfg-no-account") << int(MfgMode) << noAccount << "" << false << 0 << "";
    QTest::newRow("mfg-mail-known") << int(MfgMode) << Script() << "" << false << 0 << user;
}

void TestEndPage::association()
{
    QFETCH(int, mode);
    QFETCH(Script, ipMatch);
    QFETCH(QString, action);
    QFETCH(bool, dialog);
    QFETCH(int, dialogMessage);
    QFETCH(QString, email);
    Rig rig(mode, {module('a')});
    rig.f.cloud.setScript("/api/getdevice", okBody("{}")); // a naming row in normal mode
    rig.f.cloud.setScript("/api/associateifipmatch", ipMatch);
    QVERIFY(rig.enter());
    if (mode == NormalMode) {
        auto *nameEdit = rig.child<QLineEdit>("nameEdit");
        QTRY_VERIFY_WITH_TIMEOUT(nameEdit->isVisible(), 20000);
        QTest::keyClicks(nameEdit, QStringLiteral("Home"));
        QTest::mouseClick(rig.child<QPushButton>("okButton"), Qt::LeftButton);
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.onFinalScreen() || rig.dialog()->isVisible(), 20000);
    QCOMPARE(rig.dialog()->isVisible(), dialog);
    if (dialog) {
        QVERIFY(!rig.next()->isVisible() || !rig.next()->isEnabled());
        auto *emailEdit = rig.dialog()->findChild<QLineEdit *>(QStringLiteral("emailEdit"));
        auto *passwordEdit = rig.dialog()->findChild<QLineEdit *>(QStringLiteral("passwordEdit"));
        auto *associate = rig.dialog()->findChild<QPushButton *>(QStringLiteral("associateButton"));
        if (action == QLatin1String("netfail"))
            rig.f.cloud.setScript("/oauth2/token", dropped());
        const QString user = QString::fromUtf8(FakeCloud::kUserEmail);
        const QString login =
            action == QLatin1String("unknown") ? QStringLiteral("no@example.org") : user;
        const QString password = action == QLatin1String("wrong")
                                     ? QStringLiteral("wrong-pa55")
                                     : QString::fromUtf8(FakeCloud::kUserPassword);
        typeInto(emailEdit, login);
        typeInto(passwordEdit, password);
        if (action == QLatin1String("cancel")) {
            QTest::mouseClick(
                rig.dialog()->findChild<QPushButton *>(QStringLiteral("cancelButton")),
                Qt::LeftButton);
        } else {
            QTest::mouseClick(associate, Qt::LeftButton);
        }
        if (dialogMessage) {
            auto *message = rig.dialog()->findChild<QLabel *>(QStringLiteral("messageLabel"));
            QTRY_COMPARE_WITH_TIMEOUT(message->text(), text(dialogMessage), 20000);
            QVERIFY(!rig.onFinalScreen());
            QTest::keyClick(passwordEdit, Qt::Key_Escape);
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.onFinalScreen(), 20000);
    QVERIFY(!rig.dialog()->isVisible());
    auto *link = rig.child<QLabel>("accessLink");
    if (email.isEmpty()) {
        QVERIFY(link->isVisible());
        QVERIFY(!rig.status().contains(text(8)));
    } else {
        QVERIFY(!link->isVisible());
        QVERIFY(rig.status().contains(composeRich(MessageId(8), email, MessageId(9))));
    }
    QVERIFY(rig.status().contains(text(21)));
    QVERIFY(rig.status().contains(text(32)));
    QVERIFY(rig.next()->isVisible());
    QVERIFY(rig.next()->isEnabled());
    QVERIFY(rig.child<QCheckBox>("shortcutBox")->isVisible());
    QVERIFY(rig.child<QLabel>("imageLabel")->isVisible());
    // The place is recorded after the association by address, in every case.
    QCOMPARE(rig.forms("/api/associateifipmatch").size(), 1);
    QCOMPARE(rig.forms("/api/upsertplacefromip").size(), 1);
    QStringList order;
    for (const FakeCloud::Request &r : rig.f.cloud.requests())
        if (r.path == "/api/associateifipmatch" || r.path == "/api/upsertplacefromip")
            order << QString::fromLatin1(r.path);
    QCOMPARE(order, (QStringList{"/api/associateifipmatch", "/api/upsertplacefromip"}));
    if (mode == MfgMode) {
        QVERIFY(rig.forms("/api/associatemodule").isEmpty());
        QVERIFY(rig.namings().isEmpty());
        QCOMPARE(rig.stationModules().size(), 1);
    }
    collect(rig);
}

// An e-mail holding markup, from the cloud or typed by the user, shows as the text it is.
void TestEndPage::emailIsShownAsText_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("from-the-cloud") << false;
    QTest::newRow("typed-in-the-dialog") << true;
}

void TestEndPage::emailIsShownAsText()
{
    QFETCH(bool, typed);
    const QString hostile = QStringLiteral("<b>x</b><img/src=\"file:///etc/passwd\">@ex.org");
    Rig rig(NormalMode, {});
    if (typed) {
        rig.f.cloud.setScript("/api/associateifipmatch", failedWith(33));
        rig.f.cloud.addUser(hostile.toUtf8(), "pa55word");
    } else {
        QVariantMap body;
        body.insert(QStringLiteral("mail"), hostile);
        rig.f.cloud.setMethodBody("associateifipmatch", body);
    }
    QVERIFY(rig.enter());
    if (typed) {
        QTRY_VERIFY_WITH_TIMEOUT(rig.dialog()->isVisible(), 20000);
        typeInto(rig.dialog()->findChild<QLineEdit *>(QStringLiteral("emailEdit")), hostile);
        auto *passwordEdit = rig.dialog()->findChild<QLineEdit *>(QStringLiteral("passwordEdit"));
        typeInto(passwordEdit, QStringLiteral("pa55word"));
        QTest::keyClick(passwordEdit, Qt::Key_Return);
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.onFinalScreen(), 20000);
    const QString html = rig.status();
    QVERIFY(html.contains(composeRich(MessageId(8), hostile, MessageId(9))));
    QVERIFY(!html.contains(QStringLiteral("<b>x")));
    QVERIFY(!html.contains(QStringLiteral("<img")));
    collect(rig);
}

// The page's labels open only https addresses; the access link opens the account dialog.
void TestEndPage::onlyHttpsLinksOpen()
{
    LinkRecorder recorder;
    for (const char *scheme : {"https", "http", "file", "ftp", "javascript"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
    Rig rig(NormalMode, {});
    rig.f.cloud.setScript("/api/associateifipmatch", okBody("{}"));
    QVERIFY(rig.enter());
    QTRY_VERIFY_WITH_TIMEOUT(rig.onFinalScreen(), 20000);
    auto *status = rig.child<QLabel>("statusLabel");
    QVERIFY(!status->openExternalLinks());
    for (const char *link : {"file:///etc/passwd", "http://example.org/", "javascript:alert(1)",
                             "ftp://example.org/x", "https:///nohost", "#"})
        emit status->linkActivated(QString::fromLatin1(link));
    QVERIFY(recorder.opened.isEmpty());
    emit status->linkActivated(QStringLiteral("https://example.org/app/station"));
    QCOMPARE(recorder.opened,
             (QList<QUrl>{QUrl(QStringLiteral("https://example.org/app/station"))}));

    auto *access = rig.child<QLabel>("accessLink");
    QVERIFY(!access->openExternalLinks());
    emit access->linkActivated(QStringLiteral("#"));
    QVERIFY(rig.dialog()->isVisible());
    QVERIFY(!rig.next()->isEnabled());
    QCOMPARE(recorder.opened.size(), 1);
    rig.dialog()->reject();
    QVERIFY(rig.onFinalScreen());
    QVERIFY(rig.next()->isEnabled());
    for (const char *scheme : {"https", "http", "file", "ftp", "javascript"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    collect(rig);
}

void TestEndPage::tabRoundOfFinalScreen_data()
{
    QTest::addColumn<Script>("ipMatch");
    QTest::addColumn<QStringList>("stops"); // from the top of the screen
    QTest::newRow("owner-known-web-app-link")
        << Script() << QStringList{"statusLabel", "shortcutBox", "nextButton"};
    QTest::newRow("no-owner-access-link")
        << okBody("{}") << QStringList{"accessLink", "shortcutBox", "nextButton"};
}

// Tab round the final screen by keyboard: one stop per link, on the link and shown, then the
// shortcut box and Next, in screen order; Return on the access link opens the account dialog.
// Guards against a text that takes a stop showing nothing before its link (or with no link at
// all), and against a round that goes from the shortcut box up to the link above it.
void TestEndPage::tabRoundOfFinalScreen()
{
    QFETCH(Script, ipMatch);
    QFETCH(QStringList, stops);
    Rig rig(NormalMode, {});
    rig.f.cloud.setScript("/api/associateifipmatch", ipMatch);
    QVERIFY(rig.enter());
    QVERIFY(QTest::qWaitForWindowActive(rig.f.wizard.get()));
    QTRY_VERIFY_WITH_TIMEOUT(rig.onFinalScreen(), 20000);
    QCOMPARE(QApplication::focusWidget(), rig.child<QCheckBox>("shortcutBox"));
    const QString fault = tabround::roundFault(stops);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    if (stops.first() == QLatin1String("accessLink")) {
        for (int i = 0; i < stops.size() &&
                        QApplication::focusWidget()->objectName() != QLatin1String("accessLink");
             ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("accessLink"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(rig.dialog()->isVisible());
        rig.dialog()->reject();
        QTRY_VERIFY(rig.next()->isEnabled());
    }
    collect(rig);
}

// The station lost while the account dialog is open: the window restarts at the connection
// page, the dialog closes, and nothing of the final screen runs afterwards.
void TestEndPage::restartWhileDialogOpen()
{
    Rig rig(NormalMode, {});
    rig.f.cloud.setScript("/api/associateifipmatch", failedWith(33));
    QVERIFY(rig.enter());
    QTRY_VERIFY_WITH_TIMEOUT(rig.dialog()->isVisible(), 20000);
    const QString statusBefore = rig.status();
    rig.dm()->setDeviceError(false, 0);
    QTRY_VERIFY_WITH_TIMEOUT(rig.f.wizard->currentPage() == &rig.f.wizard->connectionPage, 10000);
    QVERIFY(!rig.dialog()->isVisible());
    QCOMPARE(int(rig.boxes().size()), 1);
    QCOMPARE(rig.boxes()[0].text, text(25));
    // A late result of the dialog changes nothing on the page either: not through the
    // dialog's signal, nor as a call already posted before the connection was cut.
    emit rig.dialog()->finished(1);
    QVERIFY(QMetaObject::invokeMethod(rig.page(), "associateDone", Qt::QueuedConnection,
                                      Q_ARG(int, 1)));
    QCoreApplication::processEvents();
    QVERIFY(!rig.onFinalScreen());
    QCOMPARE(rig.status(), statusBefore);
    QVERIFY(!rig.next()->isVisible());
    collect(rig);
}

// The station lost while the outdoor-module box is open: the window restarts, and the page
// does not ask for the close on top of it.
void TestEndPage::stationLostDuringOutdoorModuleBox()
{
    Rig rig(NormalMode, {module('a', 34, "OVModule1")});
    rig.f.answers.answer(text(31), QMessageBox::Ok, [&rig] { rig.f.postStationLoss(); });
    // The page itself must not ask for the close: whichever page the window links to then
    // (the page's own link is cut by the restart) would end the restarted setup.
    QSignalSpy quitAsked(&rig.f.wizard->endPage, &WizardPage::requestQuit);
    QVERIFY(rig.enter());
    QTRY_VERIFY_WITH_TIMEOUT(rig.f.wizard->currentPage() == &rig.f.wizard->connectionPage, 20000);
    QCOMPARE(quitAsked.count(), 0);
    QCOMPARE(int(rig.boxes().size()), 2);
    QCOMPARE(rig.boxes()[0].text, text(31));
    QCOMPARE(rig.boxes()[1].text, text(25));
    QVERIFY(!rig.f.wizard->isClosing());
    collect(rig);
}

// The shortcut is written when its box is ticked at the moment Next is pressed; the box is
// ticked again on every entry of the page.
void TestEndPage::shortcutFollowsTheBoxAtNext_data()
{
    QTest::addColumn<bool>("untick");
    QTest::newRow("ticked") << false;
    QTest::newRow("unticked") << true;
}

void TestEndPage::shortcutFollowsTheBoxAtNext()
{
    QFETCH(bool, untick);
    QDir desktop(home.path() + QStringLiteral("/Desktop"));
    for (const QString &f : desktop.entryList(QDir::Files))
        desktop.remove(f);
    Rig rig(NormalMode, {});
    QVERIFY(rig.enter());
    QTRY_VERIFY_WITH_TIMEOUT(rig.onFinalScreen(), 20000);
    auto *box = rig.child<QCheckBox>("shortcutBox");
    QVERIFY(box->isChecked());
    QVERIFY(rig.page()->shortcutRequested());
    if (untick) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        QVERIFY(!rig.page()->shortcutRequested());
    }
    QSignalSpy quit(rig.f.wizard.get(), &OrvalonWizard::quitApp);
    QTest::mouseClick(rig.next(), Qt::LeftButton);
    QVERIFY(quit.wait(10000));
    QCOMPARE(int(desktop.entryList(QDir::Files).size()), untick ? 0 : 1);
    collect(rig);
}

// A second entry of the page (after a restart) starts from the top: the box ticked again, Next
// hidden and disabled, the walk run again. The restart goes the user's way: the connection page
// runs its chain again, finds the station's stored Wi-Fi configuration working, and the user
// keeps it, which leads back to the final page.
void TestEndPage::reentryStartsAfresh()
{
    Rig rig(NormalMode, {module('a')});
    QVERIFY(rig.enter());
    QTRY_VERIFY_WITH_TIMEOUT(rig.onFinalScreen(), 20000);
    auto *box = rig.child<QCheckBox>("shortcutBox");
    box->setChecked(false);

    sb_t *sb = rig.f.station.behaviour();
    const QByteArray stored = conntest::storedConfig("Home");
    sb_config_set(sb, 7, 0, stored.constData(), size_t(stored.size()));
    sb_config_set(sb, 30, 0, "\0\0", 2); // the marker of a configuration that worked
    const QString keep = text(71);
    rig.f.answers.answer(keep, QMessageBox::No);

    // The page as it stands when the window shows it again, before any of its results.
    QList<QWidget *> pages;
    bool ticked = false, boxShown = true, nextShown = true, nextEnabled = true;
    QString titleAtEntry;
    QObject watcher; // goes before what the lambda reads
    QObject::connect(rig.f.wizard->pages(), &QStackedWidget::currentChanged, &watcher, [&] {
        pages << rig.f.wizard->pages()->currentWidget();
        if (pages.last() != rig.page())
            return;
        ticked = box->isChecked();
        boxShown = box->isVisible();
        nextShown = rig.next()->isVisible();
        nextEnabled = rig.next()->isEnabled();
        titleAtEntry = rig.title();
    });

    rig.dm()->setDeviceError(false, 0);
    QTRY_VERIFY_WITH_TIMEOUT(pages.contains(rig.page()), 30000);
    QCOMPARE(pages, (QList<QWidget *>{&rig.f.wizard->connectionPage, rig.page()}));
    QCOMPARE(rig.f.answers.count(keep), 1);
    QVERIFY(ticked);
    QVERIFY(!boxShown);
    QVERIFY(!nextShown);
    QVERIFY(!nextEnabled);
    QCOMPARE(titleAtEntry, QStringLiteral("<h2>") + text(22) + QStringLiteral("</h2>"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.onFinalScreen(), 20000);
    QCOMPARE(rig.forms("/api/associatemodule").size(), 2);
    collect(rig);
}

// Not a check: with ORVALON_SCREENSHOTS set, saves the page's main states and the account
// dialog in English, German and Japanese (the kit's /tmp/orvalon-shots/endpage-*.png), at the
// window's minimum size, for a person to look at.
void TestEndPage::screenshots()
{
    if (qEnvironmentVariableIsEmpty("ORVALON_SCREENSHOTS"))
        QSKIP("ORVALON_SCREENSHOTS not set");
    QApplication::setStyle(QStringLiteral("Fusion"));
    for (const char *locale : {"en_US", "de_DE", "ja_JP"}) {
        const QString lang = QString::fromLatin1(locale).left(2);
        setLanguage(languageIndex(locale));
        QTranslator qt;
        if (qt.load(QStringLiteral("qtbase_") + lang,
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qt);
        {
            Rig rig(NormalMode, {module('a')});
            rig.f.cloud.setScript("/api/getdevice", okBody("{}"));
            rig.f.cloud.setScript("/api/associateifipmatch", failedWith(33));
            Script slow;
            slow.delayMs = 500;
            rig.f.cloud.setScript("/api/associatemodule", slow);
            QVERIFY(rig.enter());
            rig.f.wizard->resize(rig.f.wizard->minimumSizeHint());
            const auto save = [&](QWidget *w, const char *name) {
                for (QMovie *m : w->findChildren<QMovie *>())
                    m->setPaused(true);
                QVERIFY(!WizardFixture::saveScreenshot(w, QStringLiteral("endpage-") + lang +
                                                              QLatin1Char('-') +
                                                              QString::fromLatin1(name))
                             .isEmpty());
            };
            QVERIFY(waitUntil([&] { return !rig.forms("/api/associatemodule").isEmpty(); }));
            save(rig.f.wizard.get(), "1-wait");
            auto *nameEdit = rig.child<QLineEdit>("nameEdit");
            QTRY_VERIFY_WITH_TIMEOUT(nameEdit->isVisible(), 20000);
            QTest::keyClicks(nameEdit, QStringLiteral("Home"));
            save(rig.f.wizard.get(), "2-naming");
            QTest::keyClick(nameEdit, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(rig.dialog()->isVisible(), 20000);
            save(rig.dialog(), "3-dialog");
            auto *email = rig.dialog()->findChild<QLineEdit *>(QStringLiteral("emailEdit"));
            auto *password = rig.dialog()->findChild<QLineEdit *>(QStringLiteral("passwordEdit"));
            typeInto(email, QString::fromUtf8(FakeCloud::kUserEmail));
            typeInto(password, QStringLiteral("wrong-pa55"));
            QTest::keyClick(password, Qt::Key_Return);
            auto *message = rig.dialog()->findChild<QLabel *>(QStringLiteral("messageLabel"));
            QTRY_COMPARE_WITH_TIMEOUT(message->text(), text(11), 20000);
            save(rig.dialog(), "4-dialog-refused");
            password->clear();
            typeInto(password, QStringLiteral("x"));
            rig.f.cloud.setScript("/oauth2/token", dropped());
            QTest::keyClick(password, Qt::Key_Return);
            QTRY_COMPARE_WITH_TIMEOUT(message->text(), text(7), 20000);
            save(rig.dialog(), "5-dialog-network");
            rig.f.cloud.clearScripts();
            QTest::keyClick(password, Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(rig.onFinalScreen(), 20000);
            save(rig.f.wizard.get(), "6-final-link");
            emit rig.child<QLabel>("accessLink")->linkActivated(QStringLiteral("#"));
            password->clear();
            typeInto(password, QString::fromUtf8(FakeCloud::kUserPassword));
            QTest::keyClick(password, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(!rig.dialog()->isVisible(), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(rig.onFinalScreen(), 20000);
            save(rig.f.wizard.get(), "7-final-email");
            collect(rig);
        }
        QCoreApplication::removeTranslator(&qt);
    }
    setLanguage(EnglishLanguage);
}

void TestEndPage::slowStationBeforeRemoval_data()
{
    QTest::addColumn<bool>("ping"); // the keep-alive's ping held, else another command
    QTest::newRow("slow ping: removed once it ended") << true;
    QTest::newRow("command still running: a failed removal") << false;
}

// Guards against a page left at "Please wait..." for ever: the removal of a module that belongs
// elsewhere meets a slow station answer (a held ping, or another command past the hand-over
// wait). It runs once the ping ended, or it fails as a removal that met a station failure
// does: the window restarts the setup.
void TestEndPage::slowStationBeforeRemoval()
{
    QFETCH(bool, ping);
    HeldOnce held(ping ? 0x0000 : 0x01B0, 1500);
    Rig rig(NormalMode, {module('a', 34, "OVModule2")});
    const auto unhold = held.install(rig.f.station);
    DeviceManager *dm = rig.dm();
    QByteArray lastAsked;
    QObject::connect(&rig.f.cloud, &FakeCloud::requestReceived, rig.page(),
                     [&](const QByteArray &path) { lastAsked = path; });
    // Before the page's own link: runs just before the page asks for the removal.
    QObject::connect(rig.f.api(), &ApiManager::completed, rig.f.wizard.get(), [&] {
        if (lastAsked != "/api/associatemodule" || held.held() > 0)
            return;
        QVERIFY(held.start(*dm, [dm, ping] {
            if (ping)
                dm->ping();
            else
                dm->ethLinkCheck();
        }));
    });
    QVERIFY(rig.enter());
    if (ping) {
        QTRY_VERIFY_WITH_TIMEOUT(rig.onFinalScreen(), 20000);
        QVERIFY(rig.boxes().isEmpty());
        QCOMPARE(rig.stationModules(), QList<QByteArray>{});
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(rig.f.wizard->currentPage() == &rig.f.wizard->connectionPage,
                                 20000);
        QCOMPARE(int(rig.boxes().size()), 1);
        QCOMPARE(rig.boxes()[0].text, text(25));
        QVERIFY(!rig.f.wizard->isClosing());
        QVERIFY(!rig.onFinalScreen());
    }
    QCOMPARE(held.held(), 1);
    collect(rig);
}

// Guards against a final page that takes another caller's dropped module removal (the same
// command) for its own, and restarts the setup while its own removal still runs.
void TestEndPage::otherCallersRemovalDropped()
{
    HeldMessage removal(0x0025); // the page's removal stays on the station link
    Rig rig(NormalMode, {module('a', 34, "OVModule2")});
    const auto unhold = removal.install(rig.f.station);
    ThreadSpy reported(rig.dm(), &DeviceManager::commandDropped);
    QVERIFY(rig.enter());
    QVERIFY(removal.waitEntered());
    // Another caller's removal meets the page's still running: dropped, with the same code.
    rig.dm()->rfDeleteModule(macBytes(module('b').mac));
    QVERIFY(DeviceManagerFixture::waitFor(reported));
    QCOMPARE(reported.first().value(0).toInt(), int(DEVICE_CMD_RF_DELETE_MODULE));
    removal.release();
    QTRY_VERIFY_WITH_TIMEOUT(rig.onFinalScreen(), 20000);
    QVERIFY(rig.boxes().isEmpty());
    QCOMPARE(rig.f.wizard->currentPage(), rig.page());
    QCOMPARE(rig.stationModules(), QList<QByteArray>{});
    QCOMPARE(rig.f.station.count(0x0025), 1u);
    QCOMPARE(reported.count(), 1);
    collect(rig);
}

QTEST_MAIN(TestEndPage)
#include "tst_endpage.moc"
