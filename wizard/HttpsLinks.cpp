#include "HttpsLinks.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace {

// Keeps each of a label's stops on a link: the toolkit makes a label with keyboard-reachable
// links a stop whatever its text, and gives it a stop of its own before its first link, on
// which nothing is shown. The label stays focusable, so a link its text gains later is
// reached at once.
class LinkStops : public QObject
{
public:
    explicit LinkStops(QLabel *label) : QObject(label) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *label = qobject_cast<QLabel *>(watched);
        if (!label || event->type() != QEvent::FocusIn || inside)
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool backward = reason == Qt::BacktabFocusReason;
        const bool link = holdsLink(label);
        // A window activated with the label first in its chain: only a label without a link
        // passes it on; one with links keeps what it had.
        if (reason != Qt::TabFocusReason && !backward &&
            (reason != Qt::ActiveWindowFocusReason || link))
            return false;
        const QScopedValueRollback<bool> guard(inside, true);
        // The label's own focus handling first, then one step of its own Tab: from the start
        // (or the end) of the text that is its first (or last) link, or, with none, the next
        // widget.
        static_cast<QObject *>(label)->event(event);
        label->setSelection(0, 0);
        QKeyEvent step(QEvent::KeyPress, backward ? Qt::Key_Backtab : Qt::Key_Tab,
                       backward ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(label, &step);
        return true;
    }

private:
    bool inside = false;
};

} // namespace

bool isOpenableLink(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

bool openHttpsLink(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!isOpenableLink(url))
        return false;
    return QDesktopServices::openUrl(url);
}

bool holdsLink(const QLabel *label)
{
    const QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return false;
    QTextDocument document;
    document.setHtml(text);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() && !format.anchorHref().isEmpty())
                return true;
        }
    return false;
}

void makeLinkStops(QLabel *label)
{
    static const char *const kWatched = "orvalonLinkStops";
    if (label->property(kWatched).toBool())
        return;
    label->setProperty(kWatched, true);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->installEventFilter(new LinkStops(label));
    keepStopWithLinks(label);
}

void keepStopWithLinks(QLabel *label)
{
    label->setFocusPolicy(holdsLink(label) ? Qt::StrongFocus : Qt::NoFocus);
}

void setLinkText(QLabel *label, const QString &text)
{
    label->setText(text);
    keepStopWithLinks(label);
}

void routeLinksThroughHttps(QLabel *label)
{
    label->setOpenExternalLinks(false);
    makeLinkStops(label);
    QObject::connect(label, &QLabel::linkActivated, label,
                     [](const QString &link) { openHttpsLink(link); });
}
