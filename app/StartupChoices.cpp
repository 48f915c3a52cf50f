#include "StartupChoices.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>

#include "MessageCatalogue.h"

namespace {

// The name without its encoding (".UTF-8") or modifier ("@euro").
QString wholeName(const QString &localeName)
{
    const qsizetype end = localeName.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    return end < 0 ? localeName : localeName.left(end);
}

// zh_TW, zh_HK, zh_MO, zh_Hant_CN: the script comes with the name or from its territory.
bool isTraditionalChinese(const QString &localeName)
{
    const QLocale locale(wholeName(localeName));
    return locale.language() == QLocale::Chinese &&
           locale.script() == QLocale::TraditionalHanScript;
}

const char kTraditionalChinese[] = "zh_TW";

} // namespace

int catalogueLanguage(const QString &localeName)
{
    if (isTraditionalChinese(localeName))
        return languageIndex(kTraditionalChinese);
    // An exact column name first, then the language part's two letters (languageIndex).
    const QByteArray whole = wholeName(localeName).toUtf8();
    return languageIndex(whole.constData());
}

QString qtTranslationBase(const QString &localeName)
{
    const QString name =
        isTraditionalChinese(localeName) ? QLatin1String(kTraditionalChinese) : localeName;
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qt_") + name;
}

QString systemLocaleName()
{
    return QLocale().name();
}

WizardMode startupMode()
{
    return detectWizardMode(QCoreApplication::applicationFilePath());
}
