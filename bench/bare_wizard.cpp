// bare_wizard: the start-up benchmark's yardstick, a Qt QWizard of four empty pages shown the
// way the wizard shows its window. Reports through the start-up probe and ends.
#include <QApplication>
#include <QWizard>

#include "StartupProbe.h"

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWizard wizard;
    for (int i = 0; i < 4; i++)
        wizard.addPage(new QWizardPage);
    wizard.show();
    startupprobe::reportWhenShown(&wizard);
    return application.exec();
}
