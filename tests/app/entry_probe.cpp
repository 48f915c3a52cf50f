// orvalon-entry-probe: the application entry's choices in a process of their own.
//
//   orvalon-entry-probe lock PATH   takes the single-instance lock on PATH the way the wizard
//                                   does, prints "taken", "held", "not-regular" or
//                                   "failed <errno>", and when it holds the lock keeps it until
//                                   its standard input ends or it is killed (fcntl locks never
//                                   conflict within one process, so the tests need a second)
//   orvalon-entry-probe mode        prints the mode this executable's path gives (0 or 1)
//   orvalon-entry-probe han COLUMN TEXT
//                                   prints the families that draw TEXT in the application
//                                   font for catalogue column COLUMN, one a line (the toolkit
//                                   keeps the first font it built for a family list, so each
//                                   column needs a process of its own)
//   orvalon-entry-probe language [FOLDER]
//                                   prints the catalogue column the system locale chooses, the
//                                   toolkit translation file the entry installs for it from
//                                   FOLDER (the system's translations folder unless given; ""
//                                   none), the Next button's text and the application's layout
//                                   direction ("ltr" or "rtl") that follow, one a line
#include <QApplication>
#include <QCoreApplication>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "ApplicationEntry.h"
#include "MessageCatalogue.h"
#include "SingleInstanceLock.h"
#include "StartupChoices.h"

namespace {

int holdLock(const char *path)
{
    const LockResult r = takeInstanceLock(QByteArray(path));
    switch (r.outcome) {
    case LockOutcome::Taken:
        std::printf("taken\n");
        break;
    case LockOutcome::Held:
        std::printf("held\n");
        break;
    case LockOutcome::NotRegularFile:
        std::printf("not-regular\n");
        break;
    case LockOutcome::Failed:
        std::printf("failed %d\n", r.error);
        break;
    }
    std::fflush(stdout);
    if (r.outcome != LockOutcome::Taken)
        return 1;
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "lock") == 0)
        return holdLock(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "mode") == 0) {
        QCoreApplication application(argc, argv);
        std::printf("%d\n", int(startupMode()));
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "han") == 0) {
        QApplication application(argc, argv);
        const QFont font = applicationFontFor(QApplication::font(), std::atoi(argv[2]));
        QTextLayout layout(QString::fromUtf8(argv[3]), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun &run : layout.glyphRuns())
            std::printf("%s\n", run.rawFont().familyName().toUtf8().constData());
        return 0;
    }
    if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "language") == 0) {
        QGuiApplication application(argc, argv);
        const QString locale = systemLocaleName();
        const QString folder =
            argc == 3 ? QString::fromLocal8Bit(argv[2]) : systemTranslationsFolder();
        QTranslator translator;
        (void)installToolkitTranslation(translator, locale, folder);
        std::printf("%s\n%s\n%s\n%s\n", languageNames[catalogueLanguage(locale)],
                    translator.filePath().toUtf8().constData(),
                    QCoreApplication::translate("QWizard", "&Next >").toUtf8().constData(),
                    QGuiApplication::isRightToLeft() ? "rtl" : "ltr");
        return 0;
    }
    std::fprintf(stderr, "usage: %s lock PATH | mode | han COLUMN TEXT | language [FOLDER]\n",
                 argv[0]);
    return 2;
}
