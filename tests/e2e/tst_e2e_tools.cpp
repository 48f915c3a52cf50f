// The simulated setup's and the start script's help, as a newcomer first asks for it: printed
// without a display, before anything is installed or built, and naming every scenario.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Runs program with args in env, bounded; how it ended and what it printed.
struct Ran
{
    bool finished = false;
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out;
    QString err;
};

Ran run(const QString &program, const QStringList &args, const QProcessEnvironment &env,
        int limitMs = 60000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Ran r;
    r.finished = p.waitForFinished(limitMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    r.exitCode = p.exitCode();
    r.status = p.exitStatus();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// No display of any kind.
QProcessEnvironment headless()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// The long options a help text lists.
QStringList optionsIn(const QString &help)
{
    QStringList out;
    static const QRegularExpression option(QStringLiteral("^\\s+(?:-\\S+, )?(--[a-z-]+)"),
                                           QRegularExpression::MultilineOption);
    for (auto it = option.globalMatch(help); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

} // namespace

class TestE2eTools : public QObject
{
    Q_OBJECT

private slots:
    void simulatedSetupHelpNeedsNoDisplay();
    void startScriptHelpComesFirst();
    void pictureWalkEnds_data();
    void pictureWalkEnds();
};

// Guards against the help that ends with the toolkit's abort on a machine with no display.
void TestE2eTools::simulatedSetupHelpNeedsNoDisplay()
{
    for (const QString &flag : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const Ran r = run(QStringLiteral(ORVALON_WIZARD_SIM), {flag}, headless());
        QVERIFY(r.finished);
        QCOMPARE(r.status, QProcess::NormalExit);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QStringList options = optionsIn(r.out);
        for (const char *name :
             {"--firmware-update", "--stored-wifi", "--hidden-network", "--static-address",
              "--new-station", "--unplug-at", "--mfg", "--language"})
            QVERIFY2(options.contains(QString::fromLatin1(name)), name);
    }
}

// Guards against a help that installs and builds before it prints, and against a scenario
// the script's help leaves out: the script runs with package, build and privilege tools that
// only leave a mark, and lists every scenario option of the simulated setup.
void TestE2eTools::startScriptHelpComesFirst()
{
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString mark = bin.filePath(QStringLiteral("used"));
    for (const char *tool : {"apt-get", "dpkg-query", "sudo", "cmake", "ninja"}) {
        QFile f(bin.filePath(QString::fromLatin1(tool)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"$0\" >>'" + mark.toUtf8() + "'\nexit 1\n");
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QProcessEnvironment env = headless();
    env.insert(QStringLiteral("PATH"), bin.path() + QLatin1Char(':') + env.value("PATH"));

    const Ran sim = run(QStringLiteral(ORVALON_WIZARD_SIM), {QStringLiteral("--help")}, headless());
    QVERIFY(sim.finished && sim.exitCode == 0);
    const Ran script =
        run(QStringLiteral("bash"),
            {QStringLiteral(ORVALON_SOURCE_DIR "/scripts/run.sh"), QStringLiteral("--help")}, env);
    QVERIFY(script.finished);
    QVERIFY2(script.exitCode == 0, qPrintable(script.err));
    QVERIFY2(!QFile::exists(mark), "the help ran a package, build or privilege tool");
    const QStringList listed = optionsIn(script.out);
    // The simulated setup's own tools for benchmarks and pictures are not scenarios.
    const QStringList tools{QStringLiteral("--help"), QStringLiteral("--help-all"),
                            QStringLiteral("--startup-probe"), QStringLiteral("--screenshots"),
                            QStringLiteral("--catalogue-column")};
    const QStringList scenarios = optionsIn(sim.out);
    QVERIFY(scenarios.size() > tools.size());
    for (const QString &option : scenarios)
        if (!tools.contains(option))
            QVERIFY2(listed.contains(option), qPrintable(option));
}

void TestE2eTools::pictureWalkEnds_data()
{
    QTest::addColumn<QStringList>("options");
    // Picture names (without their number; one ending in '-' stands for every name it begins)
    // the walk must have written, with how many of each at least.
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<QList<int>>("atLeast");
    // The factory page, every tab of its dialog, then the final page after Exit.
    QTest::newRow("factory") << QStringList{QStringLiteral("--mfg")}
                             << QStringList{QStringLiteral("MfgTestPage"),
                                            QStringLiteral("MfgTestDialog-"),
                                            QStringLiteral("MyEndPage")}
                             << QList<int>{1, 2, 1};
    // The naming row and the final page, the account dialog and its refusal of the wrong
    // password; the wrong-key box on the way.
    QTest::newRow("newStation") << QStringList{QStringLiteral("--new-station")}
                                << QStringList{QStringLiteral("box"),
                                               QStringLiteral("AssociationDialog"),
                                               QStringLiteral("AssociationDialog-refused"),
                                               QStringLiteral("MyEndPage")}
                                << QList<int>{2, 1, 1, 2};
    // The connection page before and with its firmware box.
    QTest::newRow("firmware") << QStringList{QStringLiteral("--firmware-update")}
                              << QStringList{QStringLiteral("ProductConnectionPage")}
                              << QList<int>{2};
    // The Wi-Fi page's list, then its hidden-network entry.
    QTest::newRow("hidden") << QStringList{QStringLiteral("--hidden-network")}
                            << QStringList{QStringLiteral("WifiPage")} << QList<int>{2};
    // The Wi-Fi page's list, then the static address entry.
    QTest::newRow("static") << QStringList{QStringLiteral("--static-address")}
                            << QStringList{QStringLiteral("WifiPage")} << QList<int>{2};
}

// Guards against a walk of the pictures tool that never ends (the factory dialog left open)
// and against screens it never pictures: each walk exits 0 on its own, with the pictures of
// its scenario's screens.
void TestE2eTools::pictureWalkEnds()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, pictures);
    QFETCH(QList<int>, atLeast);
    QTemporaryDir out;
    QTemporaryDir runtime; // its own lock, whatever else runs on the machine
    QVERIFY(out.isValid() && runtime.isValid());
    QVERIFY(QFile::setPermissions(runtime.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    const QStringList args = QStringList{QStringLiteral("--language"), QStringLiteral("en_US"),
                                         QStringLiteral("--screenshots"), out.path()} +
                             options;
    // The tool stops a stuck walk itself after three minutes; this bound is only above that.
    const Ran r = run(QStringLiteral(ORVALON_WIZARD_SIM), args, env, 240000);
    QVERIFY2(r.finished, "the walk did not end");
    QVERIFY2(r.exitCode == 0, qPrintable(r.err.right(2000)));
    QStringList written;
    static const QRegularExpression numbered(QStringLiteral("^\\d+-(.*)\\.png$"));
    for (const QString &file : QDir(out.path()).entryList({QStringLiteral("*.png")}))
        written << numbered.match(file).captured(1);
    for (int i = 0; i < pictures.size(); i++) {
        const QString &want = pictures[i];
        const auto n = std::count_if(written.cbegin(), written.cend(), [&](const QString &name) {
            return want.endsWith(QLatin1Char('-')) ? name.startsWith(want) : name == want;
        });
        QVERIFY2(n >= atLeast[i], qPrintable(want + QStringLiteral(" in ") + written.join(' ')));
    }
}

QTEST_GUILESS_MAIN(TestE2eTools)
#include "tst_e2e_tools.moc"
