#include "StartupChoices.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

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
const char kSimplifiedChinese[] = "zh_CN";

// The language part of a locale name, in lower case ("ja" for "JA_JP.UTF-8").
QString languagePart(const QString &localeName)
{
    return wholeName(localeName).section(QLatin1Char('_'), 0, 0).toLower();
}

// The name the toolkit's files are named by: the system has one file for each Chinese script
// (zh_CN, zh_TW), none for zh, zh_SG or zh_Hans_HK; other names with the language in lower and
// the territory in upper case, as the files are named, whatever case the locale came in.
QString toolkitFileName(const QString &localeName)
{
    if (isTraditionalChinese(localeName))
        return QLatin1String(kTraditionalChinese);
    const QString language = languagePart(localeName);
    if (language == QLatin1String("zh"))
        return QLatin1String(kSimplifiedChinese);
    const qsizetype tail = wholeName(localeName).size();
    const qsizetype territory = localeName.left(tail).indexOf(QLatin1Char('_'));
    if (territory < 0)
        return language + localeName.mid(language.size());
    return language + localeName.mid(territory, tail - territory).toUpper() + localeName.mid(tail);
}

// The languages whose toolkit texts (buttons, boxes) the window shows: the catalogue's, and
// Norwegian and Swedish. Any other file the system holds would put foreign buttons beside
// English pages, and a Hebrew, Arabic or Persian one turns the whole window right to left.
bool toolkitLanguage(const QString &localeName)
{
    static const QStringList languages{
        QStringLiteral("de"), QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("it"),
        QStringLiteral("ja"), QStringLiteral("nb"), QStringLiteral("nl"), QStringLiteral("ru"),
        QStringLiteral("sv"), QStringLiteral("zh")};
    return languages.contains(languagePart(localeName));
}

} // namespace

int catalogueLanguage(const QString &localeName)
{
    if (isTraditionalChinese(localeName))
        return languageIndex(kTraditionalChinese);
    // An exact column name first, then the language part's two letters (languageIndex).
    const QByteArray whole = wholeName(localeName).toUtf8();
    return languageIndex(whole.constData());
}

QString systemTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QString qtTranslationBase(const QString &localeName, const QString &folder)
{
    if (!toolkitLanguage(localeName))
        return QString();
    return folder + QStringLiteral("/qt_") + toolkitFileName(localeName);
}

bool installToolkitTranslation(QTranslator &translator, const QString &localeName,
                               const QString &folder)
{
    const QString base = qtTranslationBase(localeName, folder);
    // An empty name would have the translator read a ".qm" from the working folder.
    const bool loaded = !base.isEmpty() && translator.load(base);
    QCoreApplication::installTranslator(&translator);
    return loaded;
}

QString systemLocaleName()
{
    return QLocale().name();
}

WizardMode startupMode()
{
    return detectWizardMode(QCoreApplication::applicationFilePath());
}
