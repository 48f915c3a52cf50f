/*
 * Reduces a locale name to its territory by cutting suffixes, then checking what follows the
 * underscore; the environment lookup feeds it one variable's value.
 */
#include "LocaleCountry.h"

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

QString countryFromLocaleName(const QByteArray &name)
{
    // language[_territory][.codeset][@modifier]
    QByteArray base = name;
    // "de_CH.UTF-8@euro" becomes "de_CH.UTF-8", then "de_CH", leaving "CH".
    const qsizetype cut = base.indexOf('@');
    if (cut >= 0)
        base.truncate(cut);
    const qsizetype dot = base.indexOf('.');
    if (dot >= 0)
        base.truncate(dot);
    const qsizetype underscore = base.indexOf('_');
    if (underscore < 0)
        return QString();
    const QByteArray region = base.mid(underscore + 1);
    // The size test comes first, so both indexed reads stay in range.
    if (region.size() != 2 || !isAsciiLetter(region[0]) || !isAsciiLetter(region[1]))
        return QString();
    return QString::fromLatin1(region.toUpper());
}

QString systemCountryCode(const QProcessEnvironment &env)
{
    for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = env.value(QLatin1String(var));
        // The first non-empty variable decides even without a region: LC_ALL=C hides LANG=fr_FR
        // and gives an empty result.
        if (!value.isEmpty())
            return countryFromLocaleName(value.toLatin1());
    }
    return QString();
}

QString systemCountryCode()
{
    return systemCountryCode(QProcessEnvironment::systemEnvironment());
}
