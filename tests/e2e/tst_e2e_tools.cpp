// The simulated setup's and the start script's help, as a newcomer first asks for it: printed
// without a display, before anything is installed or built, and naming every scenario.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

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

Ran run(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Ran r;
    r.finished = p.waitForFinished(60000);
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

QTEST_GUILESS_MAIN(TestE2eTools)
#include "tst_e2e_tools.moc"
