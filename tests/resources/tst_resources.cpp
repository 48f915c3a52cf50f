// The resources an executable gets by linking orvalon_resources: every picture the pages load
// by name, the busy animation, and the toolkit translations the application entry installs.

#include "OrvalonResources.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMovie>
#include <QTranslator>
#include <QtTest>

class TstResources : public QObject
{
    Q_OBJECT
private slots:
    void picture_data();
    void picture();
    void loaderAnimates();
    void toolkitTranslation_data();
    void toolkitTranslation();
    void toolkitTranslationFromFullLocale();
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

void TstResources::toolkitTranslation_data()
{
    QTest::addColumn<QString>("lang");
    for (const QString &lang : toolkitTranslationLanguages())
        QTest::newRow(qPrintable(lang)) << lang;
}

// A toolkit translation that is not embedded, or embedded as a catalogue that cannot load on
// its own: the navigation buttons would stay English.
void TstResources::toolkitTranslation()
{
    QFETCH(QString, lang);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translations/qt_") + lang));
    const QString next = translator.translate("QWizard", "&Next >");
    QVERIFY2(!next.isEmpty(), qPrintable(lang));
    QVERIFY(next != QLatin1String("&Next >"));
}

// The entry loads the file by the full locale name; the translator falls back to the language.
void TstResources::toolkitTranslationFromFullLocale()
{
    QVERIFY(toolkitTranslationLanguages().contains(QLatin1String("de")));
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translations/qt_de_DE")));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    QCOMPARE(QCoreApplication::translate("QWizard", "&Next >"), QStringLiteral("&Weiter >"));
    QCoreApplication::removeTranslator(&translator);
}

QTEST_MAIN(TstResources)
#include "tst_resources.moc"
