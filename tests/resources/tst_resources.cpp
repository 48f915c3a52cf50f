// The resources an executable gets by linking orvalon_resources: every picture the pages load
// by name and the busy animation, and nothing of the toolkit's.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMovie>
#include <QtTest>

class TstResources : public QObject
{
    Q_OBJECT
private slots:
    void picture_data();
    void picture();
    void loaderAnimates();
    void noToolkitFiles();
};

void TstResources::picture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size"); // an empty size: only square and at least 24 x 24

    QTest::newRow("app icon") << "HBQAppIcon.png" << QSize(256, 256);
    QTest::newRow("plugged in") << "HBQPlugIn.png" << QSize();
    QTest::newRow("unplugged") << "HBQPlugOut.png" << QSize();
    QTest::newRow("cable") << "USBCable.png" << QSize();
    for (int n = 1; n <= 3; ++n) {
        const QString step = QStringLiteral("Step%1_Blue").arg(n);
        QTest::newRow(qPrintable(step)) << step + QStringLiteral(".png") << QSize();
        QTest::newRow(qPrintable(step + QStringLiteral("_Empty")))
            << step + QStringLiteral("_Empty.png") << QSize();
    }
    QTest::newRow("valid") << "Valid.png" << QSize(20, 20);
    QTest::newRow("invalid") << "Invalid.png" << QSize(20, 20);
    for (int level = 0; level <= 3; ++level) {
        for (const char *suffix : {"", "S", "SU"}) {
            const QString name =
                QStringLiteral("WifiRSSI%1%2.png").arg(level).arg(QLatin1String(suffix));
            QTest::newRow(qPrintable(name)) << name << QSize(60, 26);
        }
    }
}

// A picture missing from the resource file, unreadable, or of the wrong size.
void TstResources::picture()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QString path = QStringLiteral(":/resources/") + name;
    QVERIFY2(QFile(path).exists(), qPrintable(path));
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QVERIFY(image.hasAlphaChannel());
    if (size.isValid()) {
        QCOMPARE(image.size(), size);
    } else if (name.startsWith(QLatin1String("Step"))) {
        QCOMPARE(image.width(), image.height());
        QVERIFY(image.width() >= 24);
    } else {
        QVERIFY(image.width() >= 100);
    }
}

// The busy indicator: a missing GIF reader or resource leaves a still, empty label.
void TstResources::loaderAnimates()
{
    QMovie movie(QStringLiteral(":/resources/Loader.gif"));
    QVERIFY(movie.isValid());
    QVERIFY(movie.frameCount() >= 8);
    QCOMPARE(movie.loopCount(), -1); // loops for ever
    QVERIFY(movie.jumpToFrame(0));
    const QImage frame = movie.currentImage();
    QVERIFY(frame.hasAlphaChannel());
    QCOMPARE(frame.pixelColor(0, 0).alpha(), 0); // transparent corner
}

// Guards the package's copyright statement: every file the executable holds is the maker's
// own. The toolkit's translations are loaded from the system, under their own licence.
void TstResources::noToolkitFiles()
{
    QVERIFY(QDir(QStringLiteral(":/resources")).exists());
    QVERIFY(!QDir(QStringLiteral(":/translations")).exists());
}

QTEST_MAIN(TstResources)
#include "tst_resources.moc"
