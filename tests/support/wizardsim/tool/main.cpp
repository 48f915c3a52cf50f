// orvalon-wizard-sim: the real wizard against a simulated station and a local fake cloud, so a
// person can walk the whole setup on a machine with no station, network or account. A test
// tool, never installed.
//
//   orvalon-wizard-sim [--firmware-update] [--stored-wifi] [--hidden-network]
//                      [--unplug-at STEP] [--mfg] [--language CODE] [--startup-probe]
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QTextStream>

#include "ApplicationEntry.h"
#include "FakeCloud.h"
#include "InstallerWizard.h"
#include "SimSetup.h"
#include "StartupProbe.h"

namespace {

void printGuide(const SimScenario &scenario)
{
    QTextStream out(stdout);
    out << "Simulated station on the cable, fake cloud at "
        << qEnvironmentVariable("ORVALON_API_HOST")
        << ".\nNetworks of the scan (simulated, key to type):\n";
    for (const SimNetwork &net : simNetworks(scenario)) {
        const QByteArray name = net.ssid.isEmpty() ? net.hiddenName + " (hidden)" : net.ssid;
        out << "  " << name << "  " << (net.key.isEmpty() ? QByteArray("(open)") : net.key) << "\n";
    }
    out << "Account: " << FakeCloud::kUserEmail << " / " << FakeCloud::kUserPassword << "\n";
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The setup wizard against a simulated station and a local cloud."));
    parser.addHelpOption();
    SimScenario::addOptions(parser);
    const QCommandLineOption probe(
        QStringLiteral("startup-probe"),
        QStringLiteral("Print the peak memory once the first page is shown, then exit."));
    parser.addOption(probe);
    parser.process(application);

    SimScenario scenario;
    QString error;
    if (!SimScenario::fromParser(parser, &scenario, &error)) {
        QTextStream(stderr) << error << "\n";
        return 2;
    }
    SimSetup setup(scenario);
    if (!setup.start(&error)) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    const bool probing = parser.isSet(probe);
    if (!probing)
        printGuide(scenario);

    WizardStartup startup;
    startup.localeName = scenario.language.isEmpty() ? QLocale().name() : scenario.language;
    startup.mode = scenario.mfg ? MfgMode : NormalMode;
    // Its own lock, so the simulated setup never keeps a real wizard from starting.
    startup.lockPath = QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
                           .filePath(QStringLiteral("orvalon-wizard-sim.lock"));
    startup.settings = DeploymentSettings::fromEnvironment();
    return runWizardApplication(application, startup, setup.createServices(),
                                [&](InstallerWizard &wizard) {
                                    setup.attach(wizard);
                                    if (probing)
                                        startupprobe::reportWhenShown(&wizard);
                                });
}
