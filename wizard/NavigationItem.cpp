#include "NavigationItem.h"

#include <QFont>
#include <QHBoxLayout>

NavigationItem::NavigationItem(const QString &text, const QString &pendingIconPath,
                               const QString &activeIconPath, QWidget *parent)
    : QWidget(parent), textLabel(new QLabel(text, this)), iconLabel(new QLabel(this)),
      pendingIcon(pendingIconPath), activeIconFile(activeIconPath)
{
    textLabel->setObjectName(QStringLiteral("stepText"));
    iconLabel->setObjectName(QStringLiteral("stepIcon"));
    iconLabel->setFixedSize(24, 24);
    iconLabel->setScaledContents(true);

    auto *row = new QHBoxLayout(this);
    row->addWidget(iconLabel, 0, Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(textLabel, 1, Qt::AlignLeft | Qt::AlignVCenter);
    row->setContentsMargins(20, 7, 20, 10);
    // 200 x 40, or larger when the name needs it (see sizeHint()).
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setPending();
}

void NavigationItem::setPending()
{
    mark(false, QFont::Normal, pendingIcon);
}

void NavigationItem::setCurrent()
{
    mark(true, QFont::Bold, activeIcon());
}

void NavigationItem::setPassed()
{
    mark(true, QFont::Normal, activeIcon());
}

const QPixmap &NavigationItem::activeIcon()
{
    // Read when first shown: every step starts pending, so the window shows without it.
    if (activeIconPicture.isNull())
        activeIconPicture = QPixmap(activeIconFile);
    return activeIconPicture;
}

QSize NavigationItem::sizeHint() const
{
    // At least 200 x 40; wider or taller when the name needs it (longer translations, larger
    // desktop fonts, the bold of the current step), so it is never clipped. Not an explicit
    // minimum size: that would cap the item's minimum at 200 x 40 in the bar's layout.
    return QWidget::sizeHint().expandedTo(QSize(200, 40));
}

QSize NavigationItem::minimumSizeHint() const
{
    return sizeHint();
}

bool NavigationItem::hasText(const QString &name) const
{
    return textLabel->text() == name;
}

void NavigationItem::mark(bool enabled, QFont::Weight weight, const QPixmap &icon)
{
    textLabel->setEnabled(enabled);
    QFont font = textLabel->font();
    font.setWeight(weight);
    textLabel->setFont(font);
    iconLabel->setPixmap(icon);
}
