#include "NavigationItem.h"

#include <QFont>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace {

constexpr double kMinContrast = 4.5; // the pending names against the bar's background
constexpr int kCurrentBarHeight = 3;

// WCAG relative luminance and contrast ratio.
double luminance(const QColor &c)
{
    auto lin = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor mutedTextColor(const QColor &text, const QColor &background)
{
    // As far towards the background as the contrast allows: pending names look quieter than
    // the others and stay readable.
    QColor best = text;
    for (int step = 1; step < 100; ++step) {
        const double t = step / 100.0;
        const QColor c = QColor::fromRgbF(text.redF() + (background.redF() - text.redF()) * t,
                                          text.greenF() + (background.greenF() - text.greenF()) * t,
                                          text.blueF() + (background.blueF() - text.blueF()) * t);
        if (contrastRatio(c, background) < kMinContrast)
            break;
        best = c;
    }
    return best;
}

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

    // The disabled colour of the style is too faint to read (about 1.6:1): pending names keep
    // the disabled state with a colour that reads at 4.5:1 at least.
    QPalette palette = textLabel->palette();
    const QColor muted = mutedTextColor(palette.color(QPalette::Active, QPalette::WindowText),
                                        palette.color(QPalette::Active, QPalette::Window));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, muted);
    palette.setColor(QPalette::Disabled, QPalette::Text, muted);
    textLabel->setPalette(palette);
    setPending();
}

void NavigationItem::setPending()
{
    mark(false, QFont::Normal, pendingIcon, false);
}

void NavigationItem::setCurrent()
{
    mark(true, QFont::Bold, activeIcon(), true);
}

void NavigationItem::setPassed()
{
    mark(true, QFont::Normal, activeIcon(), false);
}

void NavigationItem::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!current)
        return;
    // The current step is underlined in the icons' blue, so it stands out from the passed
    // ones at a glance, not by its weight alone.
    const QPixmap &icon = activeIcon();
    const QImage picture = icon.toImage();
    const QColor accent = picture.isNull()
                              ? palette().color(QPalette::Highlight)
                              : picture.pixelColor(picture.width() / 2, picture.height() / 8);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    const QRect text = textLabel->geometry();
    const QRect bar(iconLabel->geometry().left(), height() - kCurrentBarHeight - 1,
                    text.right() - iconLabel->geometry().left(), kCurrentBarHeight);
    painter.drawRoundedRect(bar, 1.5, 1.5);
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

void NavigationItem::mark(bool enabled, QFont::Weight weight, const QPixmap &icon, bool isCurrent)
{
    if (current != isCurrent) {
        current = isCurrent;
        update();
    }
    textLabel->setEnabled(enabled);
    QFont font = textLabel->font();
    font.setWeight(weight);
    textLabel->setFont(font);
    iconLabel->setPixmap(icon);
}
