#include "StartupChoices.h"

#include <QCoreApplication>

#include "MessageCatalogue.h"

int catalogueLanguage(const QString &localeName)
{
    const QByteArray language = localeName.section(QLatin1Char('_'), 0, 0).toLower().toUtf8();
    return languageIndex(language.constData());
}

QString qtTranslationBase(const QString &localeName)
{
    return QStringLiteral(":/translations/qt_") + localeName;
}

WizardMode startupMode()
{
    return detectWizardMode(QCoreApplication::applicationFilePath());
}
