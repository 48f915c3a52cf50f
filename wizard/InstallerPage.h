#pragma once
// The base of every page of the setup: reaches the concrete window for its mode and for the
// sibling pages it jumps to.

#include "WizardPage.h"

class InstallerWizard;

class InstallerPage : public WizardPage
{
    Q_OBJECT
public:
    explicit InstallerPage(QWidget *parent = nullptr);

    // The window this page was added to; null before that.
    InstallerWizard *installerWizard() const;
    // ":/resources/" + name.
    static QString resourcePath(const QString &name);
};
