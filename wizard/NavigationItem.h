#pragma once
// One entry of the wizard's step bar: a numbered icon and the step's name.

#include <QFont>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QWidget>

class NavigationItem : public QWidget
{
public:
    NavigationItem(const QString &text, const QString &pendingIconPath,
                   const QString &activeIconPath, QWidget *parent = nullptr);

    void setPending(); // name disabled (in a readable colour), normal weight, pending icon
    void setCurrent(); // name enabled, bold, active icon, underlined
    void setPassed();  // name enabled, normal weight, active icon
    bool hasText(const QString &name) const;
    // 200 x 40, or as much more as the name needs.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void mark(bool enabled, QFont::Weight weight, const QPixmap &icon, bool isCurrent);
    const QPixmap &activeIcon();

    QLabel *textLabel; // objectName "stepText"; the item itself is "stepItem<n>"
    QLabel *iconLabel; // objectName "stepIcon"
    QPixmap pendingIcon;
    QString activeIconFile;
    QPixmap activeIconPicture; // activeIconFile, read on first use (activeIcon())
    bool current = false;
};

// The contrast ratio of two colours (1 to 21), as the accessibility guidelines define it.
double contrastRatio(const QColor &a, const QColor &b);
// text moved towards background as far as it keeps a 4.5:1 contrast with it.
QColor mutedTextColor(const QColor &text, const QColor &background);

// A step-bar entry and the stack indexes of the pages grouped under it.
struct StepEntry
{
    NavigationItem *item = nullptr;
    QList<int> pages;
};
