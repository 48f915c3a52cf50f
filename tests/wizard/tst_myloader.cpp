// MyLoader: the busy indicator animates (catches a missing GIF plugin or resource).

#include <QApplication>
#include <QMovie>
#include <QTest>

#include "MyLoader.h"

class TestMyLoader : public QObject
{
    Q_OBJECT
private slots:
    void plays();
};

// Guards against an indicator that shows nothing: the animation not found, not decodable, or
// not started.
void TestMyLoader::plays()
{
    MyLoader loader;
    QMovie *movie = loader.movie();
    QVERIFY(movie);
    QVERIFY2(movie->isValid(), qPrintable(movie->lastErrorString()));
    QCOMPARE(movie->state(), QMovie::Running);
    QVERIFY(movie->frameCount() > 1);
    QVERIFY(!movie->currentPixmap().isNull());
    QCOMPARE(loader.objectName(), QStringLiteral("loader"));
}

QTEST_MAIN(TestMyLoader)
#include "tst_myloader.moc"
