// orvalon-wizard-sim: the real wizard against a simulated station and a local fake cloud, so a
// person can walk the whole setup on a machine with no station, network or account. A test
// tool, never installed.
//
//   orvalon-wizard-sim [--firmware-update] [--stored-wifi] [--hidden-network] [--static-address]
//                      [--new-station] [--unplug-at STEP] [--mfg] [--language CODE]
//                      [--startup-probe] [--screenshots DIR] [--catalogue-column NAME]
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

#include <memory>

#include "ApplicationEntry.h"
#include "FakeCloud.h"
#include "InstallerWizard.h"
#include "MessageCatalogue.h"
#include "SimSetup.h"
#include "SimWalker.h"
#include "StartupProbe.h"

namespace {

const int kWalkLimitMs = 180000;

// The tool's command line: the scenario's options and its own.
struct Options
{
    Options()
    {
        parser.setApplicationDescription(
            QStringLiteral("The setup wizard against a simulated station and a local cloud."));
        parser.addHelpOption();
        SimScenario::addOptions(parser);
        parser.addOptions({probe, shots, column});
    }

    QCommandLineParser parser;
    const QCommandLineOption probe{
        QStringLiteral("startup-probe"),
        QStringLiteral("Print the time and the peak memory of the first page shown at the "
                       "size the window keeps, then exit.")};
    const QCommandLineOption shots{
        QStringLiteral("screenshots"),
        QStringLiteral("Walk the setup on its own, save a picture of every page and box into "
                       "DIR, and exit."),
        QStringLiteral("DIR")};
    const QCommandLineOption column{
        QStringLiteral("catalogue-column"),
        QStringLiteral("Show the texts of this catalogue column (de_DE, ..., zh_TW) whatever "
                       "the language."),
        QStringLiteral("NAME")};
};

// The help needs no display: it is printed before the window's application (which ends the
// process when it finds none) is made.
bool asksForHelp(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        const QByteArray arg(argv[i]);
        if (arg == "--")
            break;
        if (arg == "-h" || arg == "--help" || arg == "-?" || arg == "--help-all")
            return true;
    }
    return false;
}

void printGuide(const SimScenario &scenario)
{
    QTextStream out(stdout);
    out << "Simulated station on the cable, fake cloud at "
        << qEnvironmentVariable("ORVALON_API_HOST")
        << ".\nNetworks of the scan (simulated; the station refuses any other key):\n";
    for (const SimNetwork &net : simNetworks(scenario)) {
        const QByteArray name = net.ssid.isEmpty() ? net.hiddenName + " (hidden)" : net.ssid;
        out << "  " << name << "  " << (net.key.isEmpty() ? QByteArray("(open)") : net.key) << "\n";
    }
    out << "Account: e-mail \"" << FakeCloud::kUserEmail << "\", password \""
        << FakeCloud::kUserPassword << "\"\n";
    if (scenario.newStation)
        out << "The cloud does not know this station: the final page asks for its name, and the "
               "account dialog wants the account above.\n";
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    if (asksForHelp(argc, argv)) {
        QCoreApplication core(argc, argv);
        Options help;
        help.parser.process(core); // prints the help and exits
        return 0;
    }
    QApplication application(argc, argv);
    Options options;
    QCommandLineParser &parser = options.parser;
    const QCommandLineOption &probe = options.probe;
    const QCommandLineOption &shots = options.shots;
    const QCommandLineOption &column = options.column;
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
    std::unique_ptr<SimWalker> walker;
    if (!probing && !parser.isSet(shots))
        printGuide(scenario);

    WizardStartup startup;
    startup.localeName = scenario.language.isEmpty() ? systemLocaleName() : scenario.language;
    startup.mode = scenario.mfg ? MfgMode : NormalMode;
    if (parser.isSet(column)) {
        for (int i = 0; i < LanguageCount; i++)
            if (parser.value(column) == QLatin1String(languageNames[i]))
                startup.catalogueColumn = i;
        if (startup.catalogueColumn < 0) {
            QTextStream(stderr) << "unknown catalogue column " << parser.value(column) << "\n";
            return 2;
        }
    }
    // Its own lock, so the simulated setup never keeps a real wizard from starting.
    startup.lockPath = QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
                           .filePath(QStringLiteral("orvalon-wizard-sim.lock"));
    startup.settings = DeploymentSettings::fromEnvironment();
    return runWizardApplication(
        application, startup, setup.createServices(), [&](InstallerWizard &wizard) {
            setup.attach(wizard);
            if (probing)
                startupprobe::reportWhenShown(&wizard);
            if (parser.isSet(shots)) {
                walker = std::make_unique<SimWalker>(wizard, parser.value(shots));
                // The walk joins the network the scenario is about, and is refused once on the
                // way, so the refusals are pictured too.
                if (scenario.hiddenNetwork)
                    walker->setNetwork(simNetworks(scenario).last());
                walker->setWrongFirst(true);
                // The change of a stored configuration is the plain setup's Wi-Fi page: the
                // stored-configuration walk keeps it and goes straight to the final page.
                walker->setKeepStoredWifi(scenario.storedWifi);
                walker->start();
                // A walk that gets stuck still ends.
                QTimer::singleShot(kWalkLimitMs, qApp, [] {
                    QTextStream(stderr) << "walk stopped: time is up\n";
                    QCoreApplication::exit(3);
                });
            }
        });
}
