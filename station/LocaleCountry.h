// The country of the user's locale, as the station's radio settings start from it. The
// functions keep no state; systemCountryCode() reads the process environment and belongs to
// the GUI thread (getenv races with setenv).
#ifndef ORVALON_LOCALECOUNTRY_H
#define ORVALON_LOCALECOUNTRY_H

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

// The two-letter region code (upper case) of a POSIX locale name such as "fr_FR.UTF-8" or
// "de_CH@euro"; empty when the name has no such region ("C", "fr", "es_419").
QString countryFromLocaleName(const QByteArray &name);

// The region code of the locale the environment names: the first non-empty of LC_ALL,
// LC_MESSAGES and LANG, read by countryFromLocaleName. The region is read from the name
// itself because the toolkit's locale fills in a likely country for a language-only locale.
QString systemCountryCode(const QProcessEnvironment &env);
QString systemCountryCode();

#endif
