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

    void setPending(); // name disabled, normal weight, pending icon
    void setCurrent(); // name enabled, bold, active icon
    void setPassed();  // name enabled, normal weight, active icon
    bool hasText(const QString &name) const;
    // 200 x 40, or as much more as the name needs.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void mark(bool enabled, QFont::Weight weight, const QPixmap &icon);
    const QPixmap &activeIcon();

    QLabel *textLabel; // objectName "stepText"; the item itself is "stepItem<n>"
    QLabel *iconLabel; // objectName "stepIcon"
    QPixmap pendingIcon;
    QString activeIconFile;
    QPixmap activeIconPicture; // activeIconFile, read on first use (activeIcon())
};

// A step-bar entry and the stack indexes of the pages grouped under it.
struct StepEntry
{
    NavigationItem *item = nullptr;
    QList<int> pages;
};
