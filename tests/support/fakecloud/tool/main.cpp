// orvalon-fakecloud: the fake cloud as its own process, for end-to-end runs of the wizard.
//
//   orvalon-fakecloud [--port N] [--firmware FILE] [--env-file FILE]
//
// Prints "listening https://127.0.0.1:<port>" and the test CA's path. With --env-file it
// writes the ORVALON_* variables that point a client at it (test keys only; mode 0600).
#include "FakeCloud.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("port (0: any)"),
                                     QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption fwOpt(QStringLiteral("firmware"), QStringLiteral("image to offer"),
                                   QStringLiteral("FILE"));
    const QCommandLineOption envOpt(QStringLiteral("env-file"),
                                    QStringLiteral("write client variables here"),
                                    QStringLiteral("FILE"));
    args.addOptions({portOpt, fwOpt, envOpt});
    args.process(app);

    FakeCloud cloud;
    if (args.isSet(fwOpt)) {
        QFile f(args.value(fwOpt));
        if (!f.open(QIODevice::ReadOnly)) {
            QTextStream(stderr) << "cannot read " << args.value(fwOpt) << "\n";
            return 1;
        }
        cloud.setFirmware(f.readAll());
    }
    if (!cloud.listen(quint16(args.value(portOpt).toUInt()))) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1\n";
        return 1;
    }
    QTextStream out(stdout);
    out << "listening " << cloud.baseUrl() << "\nca " << FakeCloud::trustedCaFile() << "\n";
    out.flush();
    if (args.isSet(envOpt)) {
        QFile env(args.value(envOpt));
        if (!env.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QTextStream(stderr) << "cannot write " << args.value(envOpt) << "\n";
            return 1;
        }
        env.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QTextStream e(&env);
        e << "ORVALON_API_HOST=" << cloud.host() << "\n"
          << "ORVALON_FW_HOST=" << cloud.host() << "\n"
          << "ORVALON_WEBAPP_HOST=" << cloud.host() << "\n"
          << "ORVALON_API_MGT_KEY=" << FakeCloud::kMgtKey << "\n"
          << "ORVALON_API_CLIENT_SECRET=" << FakeCloud::kClientSecret << "\n"
          << "ORVALON_EXTRA_CA_CERTIFICATES=" << FakeCloud::trustedCaFile() << "\n";
    }
    return app.exec();
}
