#include <QTest>

#include "DeviceManagerFixture.h"

// Connection, identity, country, firmware, keep-alive, maintenance and the error path of
// DeviceManager against the simulated station.
class TestDeviceManagerCore : public QObject
{
    Q_OBJECT
private slots:
    void connectsToStation();
};

// Guards against a connect loop that never reaches the station's data session.
void TestDeviceManagerCore::connectsToStation()
{
    DeviceManagerFixture f;
    QVERIFY(f.station.ok());
    QVERIFY(f.connect());
    QVERIFY(f.dm.isConnected());
    QVERIFY(f.station.stats().session_open);
}

QTEST_GUILESS_MAIN(TestDeviceManagerCore)
#include "tst_devicemanager_core.moc"
