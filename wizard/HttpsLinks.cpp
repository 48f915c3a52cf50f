#include "HttpsLinks.h"

#include <QDesktopServices>
#include <QLabel>
#include <QUrl>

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

void routeLinksThroughHttps(QLabel *label)
{
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QObject::connect(label, &QLabel::linkActivated, label,
                     [](const QString &link) { openHttpsLink(link); });
}
