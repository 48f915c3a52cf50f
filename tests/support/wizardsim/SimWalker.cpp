#include "SimWalker.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include "InstallerWizard.h"
#include "SafeMessageBox.h"

namespace {

const int kTickMs = 100;
const int kSettleTicks = 6; // a page is photographed and driven once it has been still this long

QString fileSafe(QString text)
{
    for (QChar &c : text)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('-');
    return text;
}

} // namespace

SimWalker::SimWalker(InstallerWizard &wizard, const QString &shotsDir, bool answerBoxes,
                     QObject *parent)
    : QObject(parent), window(&wizard), dir(shotsDir), photographing(!shotsDir.isEmpty()),
      answering(answerBoxes)
{
    if (photographing)
        dir.mkpath(QStringLiteral("."));
}

SimWalker::~SimWalker()
{
    if (answering)
        SafeMessageBox::setRunner(SafeMessageBox::Runner());
}

void SimWalker::start()
{
    if (answering)
        SafeMessageBox::setRunner([this](SafeMessageBox &box) { return answerBox(box); });
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &SimWalker::tick);
    timer->start(kTickMs);
}

int SimWalker::answerBox(SafeMessageBox &box)
{
    seen << QStringLiteral("box: ") + box.text().left(60);
    if (photographing) {
        box.show();
        QCoreApplication::processEvents();
        photograph(&box, QStringLiteral("box"));
        box.hide();
    }
    if (QPushButton *def = box.defaultButton())
        return int(box.standardButton(def));
    for (QMessageBox::StandardButton b :
         {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Retry, QMessageBox::Open})
        if (box.button(b))
            return int(b);
    const QList<QAbstractButton *> buttons = box.buttons();
    return buttons.isEmpty() ? int(QMessageBox::NoButton)
                             : int(box.standardButton(buttons.first()));
}

void SimWalker::tick()
{
    QWidget *page = window->pages()->currentWidget();
    if (page != lastPage) {
        lastPage = page;
        settleTicks = 0;
        photographed = false;
        seen << QString::fromLatin1(page ? page->metaObject()->className() : "none");
        return;
    }
    if (++settleTicks != kSettleTicks)
        return;
    if (photographing && !photographed) {
        photographed = true;
        photograph(window, QString::fromLatin1(page->metaObject()->className()));
    }
    auto *next = page->findChild<QPushButton *>(QStringLiteral("nextButton"));
    if (next && next->isVisible() && next->isEnabled()) {
        next->click();
        settleTicks = 0;
    } else {
        settleTicks = 0; // look again once it has been still once more
    }
}

void SimWalker::photograph(QWidget *widget, const QString &what)
{
    const QString name =
        QStringLiteral("%1-%2.png").arg(shots, 2, 10, QLatin1Char('0')).arg(fileSafe(what));
    if (widget->grab().save(dir.filePath(name)))
        shots++;
}
