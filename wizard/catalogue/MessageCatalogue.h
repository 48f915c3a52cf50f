// The message catalogue: every user-visible text of the normal setup, in ten languages.
//
// The texts are one compiled table (`messageTable`), one row per message and one column per
// language (`languageNames`). The language is chosen once at start-up with `setLanguage`; from
// then on every row has one current text, read with `uiText`. An empty cell means "not
// translated" and reads as the row's English text.
//
// Three kinds of link occur inside texts: the support site, the web application's station page
// and the account sign-up page. Their targets are deployment settings, the same in every
// language: the table holds a placeholder where the target goes, and the current text of such a
// row is built with the configured targets (`setLinkTargets`). Every other current text points
// straight into the table.
//
// Threads: `setLinkTargets` and `setLanguage` run once at start-up, before any other thread
// exists; after that `uiText` only reads and may be called from any thread. A pointer returned
// by `uiText` stays valid until the next `setLanguage` or `setLinkTargets`.
#pragma once

#include <QString>

// The row number of a message, 1 to `MessageCount`, in table order. Rows used outside the
// wizard pages have names; the pages name their rows by number, `MessageId(58)`.
enum MessageId : int {
    MsgIndoor = 27,
    MsgOutdoor = 28,
    MsgRainGauge = 29,
    MsgWindGauge = 30,
    MsgWizardTitle = 50,
};

constexpr int MessageCount = 125;
constexpr int LanguageCount = 10;
// The English column: the fallback of every row, never empty.
constexpr int EnglishLanguage = 1;

// MessageCount rows of LanguageCount UTF-8 texts, stored row after row: the cell of row r
// (1-based) and language l is messageTable[(r - 1) * LanguageCount + l].
extern const char *const messageTable[MessageCount * LanguageCount];

// The column order: "de_DE", "en_US", "es_ES", "fr_FR", "it_IT", "ja_JP", "nl_NL", "ru_RU",
// "zh_CN", "zh_TW".
extern const char *const languageNames[LanguageCount];

// The column for a locale name: an exact (case-sensitive) match of a column name first, then
// the first column whose first two letters equal the locale's first two, ignoring case; else
// English. A null or shorter-than-two text gives English.
int languageIndex(const char *locale);

// Selects the current text of every row: the cell of `language` where it is not empty, else
// the row's English cell. An index outside 0..9 selects English.
void setLanguage(int language);

// The same over another table of `rows` rows of LanguageCount cells (rows beyond it read "").
// The table must outlive every use of the texts: they point into it.
void setLanguage(int language, const char *const *table, int rows);

// The current text of a row (UTF-8); "" for a number outside 1..MessageCount. Before any
// `setLanguage` the texts are English.
const char *uiText(MessageId id);

// The targets of the links inside texts. Empty fields keep the built-in defaults. The
// web-app link shows the host of `webAppUrl` as its text.
struct CatalogueLinks
{
    QString supportUrl; // the support site
    QString webAppUrl;  // the web application's station page (the desktop shortcut's target)
    QString signUpUrl;  // the account sign-up page
};

// The built-in targets, used until `setLinkTargets` is called.
CatalogueLinks defaultCatalogueLinks();

// Sets the link targets and rebuilds the current texts of the current language. Each target
// is HTML-escaped where it is inserted.
void setLinkTargets(const CatalogueLinks &links);

// Joins a two-part row around a value for a rich-text label: the prefix row, the value as
// plain text (HTML-escaped, so an e-mail address or a button text cannot inject markup), then
// the suffix row.
QString composeRich(MessageId prefix, const QString &value, MessageId suffix);

// The same with a link as the value: an anchor to `url` whose text is `linkText`, both
// escaped (the download notice: prefix, link to the download page, suffix).
QString composeRichLink(MessageId prefix, const QString &url, const QString &linkText,
                        MessageId suffix);
