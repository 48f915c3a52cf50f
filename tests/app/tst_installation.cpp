// What the install rules and the Debian package deliver: the application, the udev rule, the
// desktop entry with its icon, the manual page and the Debian documents, and a package whose
// dependencies come from the binary and that Debian's checker accepts.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString &program, const QStringList &args, int timeoutMs = 120000)
{
    QProcess p;
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished();
        r.err = "did not finish: " + program.toUtf8();
        return r;
    }
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether a Depends or Recommends field names pkg, with or without a version.
bool listsPackage(const QString &field, const char *pkg)
{
    return QRegularExpression(QStringLiteral("(^|, )%1( \\(|,|$)")
                                  .arg(QRegularExpression::escape(QLatin1String(pkg))))
        .match(field.trimmed())
        .hasMatch();
}

const QString kSource = QStringLiteral(ORVALON_SOURCE_DIR);
const QString kBuild = QStringLiteral(ORVALON_BUILD_DIR);
// The application as built, before any install strips it.
const QString kBuilt = QStringLiteral(ORVALON_BUILT_BINARY);

// The section names readelf -S -W lists ("  [27] .comment  PROGBITS ...").
QStringList sectionNames(const QByteArray &readelfOut)
{
    static const QRegularExpression row(QStringLiteral("^\\s*\\[\\s*\\d+\\]\\s+(\\S+)"),
                                        QRegularExpression::MultilineOption);
    QStringList names;
    for (auto it = row.globalMatch(QString::fromUtf8(readelfOut)); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

// The release build is hardened as Debian's packages are; the sanitizer builds are not.
constexpr bool kHardened = ORVALON_HARDENED;

// The installed-tree paths, relative to the prefix.
const QString kBinary = QStringLiteral("bin/orvalon-wizard");
const QString kUdevRule = QStringLiteral("lib/udev/rules.d/70-orvalon-station.rules");
const QString kDesktop = QStringLiteral("share/applications/orvalon-wizard.desktop");
const QString kManPage = QStringLiteral("share/man/man1/orvalon-wizard.1.gz");
const QString kCopyright = QStringLiteral("share/doc/orvalon-wizard/copyright");
const QString kChangelog = QStringLiteral("share/doc/orvalon-wizard/changelog.Debian.gz");

} // namespace

class TestInstallation : public QObject
{
    Q_OBJECT

private slots:
    void installIntoPrefix();
    void debianPackage();
};

// cmake --install puts every file where Debian looks for it, and nothing of the test tools.
void TestInstallation::installIntoPrefix()
{
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    const Run inst =
        run(QStringLiteral(ORVALON_CMAKE),
            {QStringLiteral("--install"), kBuild, QStringLiteral("--prefix"), prefix.path()});
    QVERIFY2(inst.exitCode == 0, inst.err.constData());
    const QDir root(prefix.path());

    const QFileInfo binary(root.filePath(kBinary));
    QVERIFY(binary.isFile());
    QVERIFY(binary.isExecutable());
    QCOMPARE(fileBytes(root.filePath(kUdevRule)),
             fileBytes(kSource + QStringLiteral("/packaging/udev/70-orvalon-station.rules")));
    QVERIFY(QFileInfo(root.filePath(kManPage)).size() > 0);
    QVERIFY(QFileInfo(root.filePath(kCopyright)).size() > 0);
    QVERIFY(QFileInfo(root.filePath(kChangelog)).size() > 0);

    // The desktop entry starts the installed program and names an installed icon.
    QSettings desktop(root.filePath(kDesktop), QSettings::IniFormat);
    desktop.beginGroup(QStringLiteral("Desktop Entry"));
    QCOMPARE(desktop.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
    QCOMPARE(desktop.value(QStringLiteral("Exec")).toString(), QStringLiteral("orvalon-wizard"));
    const QString iconName = desktop.value(QStringLiteral("Icon")).toString();
    QCOMPARE(iconName, QStringLiteral("orvalon-wizard"));
    if (QFile::exists(kSource + QStringLiteral("/resources/images/HBQAppIcon.png"))) {
        const QStringList icons = QDir(root.filePath(QStringLiteral("share/icons/hicolor")))
                                      .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(icons.size(), 1);
        const QString icon = root.filePath(
            QStringLiteral("share/icons/hicolor/%1/apps/%2.png").arg(icons.first(), iconName));
        QImage image(icon);
        QVERIFY2(!image.isNull(), qPrintable(icon));
        // The folder is named for the picture's real size.
        QCOMPARE(icons.first(), QStringLiteral("%1x%2").arg(image.width()).arg(image.height()));
    }
    const QString validate =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!validate.isEmpty()) {
        const Run v = run(validate, {root.filePath(kDesktop)});
        QVERIFY2(v.exitCode == 0 && v.out.isEmpty(), v.out.constData());
    }

    // Only the application's files: no test tool, library or header.
    const QStringList bins = QDir(root.filePath(QStringLiteral("bin"))).entryList(QDir::Files);
    QCOMPARE(bins, QStringList{QStringLiteral("orvalon-wizard")});
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("include"))));
    QVERIFY(QDir(root.filePath(QStringLiteral("lib"))).entryList(QDir::Files).isEmpty());
}

// cpack -G DEB: the contents, the dependencies found from the binary and those the program
// needs besides, the stripped binary, the maintainer scripts, and no error from lintian.
void TestInstallation::debianPackage()
{
    const QString dpkgDeb = QStandardPaths::findExecutable(QStringLiteral("dpkg-deb"));
    if (dpkgDeb.isEmpty())
        QSKIP("dpkg-deb is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-shlibdeps")).isEmpty())
        QSKIP("dpkg-shlibdeps (dpkg-dev) is not installed");

    QTemporaryDir out;
    QVERIFY(out.isValid());
    const Run pack =
        run(QStringLiteral(ORVALON_CPACK),
            {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
             kBuild + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), out.path()});
    QVERIFY2(pack.exitCode == 0, (pack.out + pack.err).constData());
    const QStringList debs = QDir(out.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    const QString deb = QDir(out.path()).filePath(debs.first());
    QVERIFY(debs.first().startsWith(QStringLiteral("orvalon-wizard_")));

    // Contents: the files under /usr with root ownership and the usual modes.
    const Run contents = run(dpkgDeb, {QStringLiteral("-c"), deb});
    QCOMPARE(contents.exitCode, 0);
    QMap<QString, QString> modes; // path -> mode column
    for (const QByteArray &line : contents.out.split('\n')) {
        const QStringList cols =
            QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (cols.size() < 6)
            continue;
        QCOMPARE(cols.at(1), QStringLiteral("root/root"));
        modes.insert(cols.last(), cols.first());
    }
    for (const QString &rel : {kUdevRule, kDesktop, kManPage, kCopyright, kChangelog})
        QCOMPARE(modes.value(QStringLiteral("./usr/") + rel), QStringLiteral("-rw-r--r--"));
    QCOMPARE(modes.value(QStringLiteral("./usr/") + kBinary), QStringLiteral("-rwxr-xr-x"));
    for (auto it = modes.cbegin(); it != modes.cend(); ++it)
        QVERIFY2(it.key().startsWith(QStringLiteral("./usr/")), qPrintable(it.key()));

    // Dependencies: what the binary links, found by dpkg-shlibdeps (libqt6gui6 holds the X11
    // platform plugin), plus what the program reads at run time.
    const Run depends = run(dpkgDeb, {QStringLiteral("-f"), deb, QStringLiteral("Depends")});
    QCOMPARE(depends.exitCode, 0);
    const QString deps = QString::fromUtf8(depends.out);
    // ca-certificates: every cloud call verifies the server against the system's authorities;
    // qt6-translations-l10n: the toolkit's buttons in the texts' language.
    for (const char *pkg : {"libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6",
                            "qt6-translations-l10n", "udev", "ca-certificates"})
        QVERIFY2(listsPackage(deps, pkg), qPrintable(deps));
    // The Japanese and Chinese texts in the font the project's own pictures are made with, and
    // the Wayland platform plugin for Debian's default desktop session.
    const QString recommends = QString::fromUtf8(
        run(dpkgDeb, {QStringLiteral("-f"), deb, QStringLiteral("Recommends")}).out);
    for (const char *pkg : {"fonts-noto-cjk", "qt6-wayland"})
        QVERIFY2(listsPackage(recommends, pkg), qPrintable(recommends));
    QVERIFY(!run(dpkgDeb, {QStringLiteral("-f"), deb, QStringLiteral("Description")})
                 .out.trimmed()
                 .isEmpty());

    // The binary is stripped as Debian strips: no symbol table, no debug information, none of
    // the compiler's notes (.comment), each of which the built binary has.
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    QCOMPARE(run(dpkgDeb, {QStringLiteral("-x"), deb, tree.path()}).exitCode, 0);
    const QString packaged = tree.path() + QStringLiteral("/usr/") + kBinary;
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    // binutils is a build dependency: without readelf the strip would go unchecked.
    QVERIFY2(!readelf.isEmpty(), "readelf not found");
    const Run built = run(readelf, {QStringLiteral("-S"), QStringLiteral("-W"), kBuilt});
    QCOMPARE(built.exitCode, 0);
    const Run sections = run(readelf, {QStringLiteral("-S"), QStringLiteral("-W"), packaged});
    QCOMPARE(sections.exitCode, 0);
    const QStringList before = sectionNames(built.out);
    const QStringList after = sectionNames(sections.out);
    // A build without debug information has none to strip.
    QStringList stripped{QStringLiteral(".symtab"), QStringLiteral(".comment")};
    if (before.contains(QStringLiteral(".debug_info")))
        stripped << QStringLiteral(".debug_info");
    for (const QString &name : stripped) {
        QVERIFY2(before.contains(name), qPrintable(name + QStringLiteral(" not built")));
        QVERIFY2(!after.contains(name), qPrintable(name + QStringLiteral(" packaged")));
    }
    // Hardened as Debian's own packages: the string and memory calls that parse what the
    // station and the network send go through the C library's checked forms, and the
    // stack is protected. Only the release build is: a sanitizer build brings its own.
    if (kHardened) {
        const Run symbols =
            run(readelf, {QStringLiteral("--dyn-syms"), QStringLiteral("-W"), packaged});
        QCOMPARE(symbols.exitCode, 0);
        QVERIFY2(QRegularExpression(QStringLiteral("\\b__\\w+_chk\\b"))
                     .match(QString::fromUtf8(symbols.out))
                     .hasMatch(),
                 "no fortified function imported");
        QVERIFY2(symbols.out.contains("__stack_chk_fail"), "no stack protector");
    }

    // The post-install step reloads the udev rules, so the station works without a replug.
    QTemporaryDir control;
    QVERIFY(control.isValid());
    QCOMPARE(run(dpkgDeb, {QStringLiteral("-e"), deb, control.path()}).exitCode, 0);
    const QFileInfo postinst(control.path() + QStringLiteral("/postinst"));
    QVERIFY(postinst.isExecutable());
    QVERIFY(fileBytes(postinst.filePath()).contains("udevadm control --reload-rules"));
    // Where udev does not run (a chroot, a container, an image build) the scripts say nothing
    // and succeed: run in a mount namespace whose /run is empty, so no udev answers there.
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    QVERIFY2(!unshare.isEmpty(), "unshare (util-linux) is not installed");
    const QStringList ns =
        geteuid() == 0 ? QStringList{QStringLiteral("--mount")}
                       : QStringList{QStringLiteral("--map-root-user"), QStringLiteral("--mount")};
    for (const QStringList &call :
         {QStringList{QStringLiteral("postinst"), QStringLiteral("configure")},
          QStringList{QStringLiteral("postrm"), QStringLiteral("remove")},
          QStringList{QStringLiteral("postrm"), QStringLiteral("purge")}}) {
        const Run script = run(
            unshare,
            ns + QStringList{QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                             QStringLiteral("mount -t tmpfs tmpfs /run && exec \"$0\" \"$@\""),
                             control.path() + QLatin1Char('/') + call.first(), call.last()});
        const QString what = call.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                             QString::fromUtf8(script.out + script.err);
        QVERIFY2(script.exitCode == 0 && script.out.isEmpty() && script.err.isEmpty(),
                 qPrintable(what));
    }

    const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
    if (lintian.isEmpty()) {
        qInfo("lintian is not installed: the package's check is left out");
        return;
    }
    // With its informational tags: the hardening tags and the unneeded sections are among them.
    const Run check = run(lintian, {QStringLiteral("--display-info"), deb}, 300000);
    QVERIFY2(check.exitCode >= 0, check.err.constData());
    QStringList errors;
    for (const QByteArray &line : check.out.split('\n'))
        if (line.startsWith("E: ") || (kHardened && line.contains(": hardening-")) ||
            line.contains(": binary-has-unneeded-section"))
            errors << QString::fromUtf8(line);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestInstallation)
#include "tst_installation.moc"
