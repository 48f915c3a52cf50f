/*
 * Keeps one process-wide array of current texts, rebuilt in full whenever the language, the table
 * or the link targets change, so uiText is a plain array lookup. The setters store their inputs in
 * the shared Catalogue and then run select(), which picks each row's cell and fills in the link
 * marks. Language and links are stored separately, so they can be set in either order. The compose
 * functions read through uiText and so follow the current language.
 */
#include "MessageCatalogue.h"

#include "CatalogueLinkMarks.h"

#include <QByteArray>
#include <QUrl>

#include <cstring>

const char *const languageNames[LanguageCount] = {
    "de_DE", "en_US", "es_ES", "fr_FR", "it_IT", "ja_JP", "nl_NL", "ru_RU", "zh_CN", "zh_TW",
};

namespace {

// Locale names are ASCII; the C library's tolower would follow the process locale.
char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

struct Catalogue
{
    const char *current[MessageCount] = {};
    // The built texts of rows with link marks; `current` points into them.
    QByteArray built[MessageCount];
    CatalogueLinks links = defaultCatalogueLinks();
    int language = EnglishLanguage;
    const char *const *table = messageTable;
    int rows = MessageCount;

    Catalogue() { select(); }

    void select();
};

Catalogue &catalogue()
{
    static Catalogue c;
    return c;
}

QByteArray escapedUtf8(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

void Catalogue::select()
{
    const QByteArray supportUrl = escapedUtf8(links.supportUrl);
    const QByteArray webAppUrl = escapedUtf8(links.webAppUrl);
    // A target written without a scheme parses with no host; the whole target is then shown, so
    // the link still has a text.
    const QString host = QUrl(links.webAppUrl).host();
    const QByteArray webAppHost = escapedUtf8(host.isEmpty() ? links.webAppUrl : host);
    const QByteArray signUpUrl = escapedUtf8(links.signUpUrl);

    for (int row = 0; row < MessageCount; ++row) {
        // Frees the text built last time, so current[row] may dangle until one of the branches
        // below sets it again.
        built[row].clear();
        if (row >= rows) {
            current[row] = "";
            continue;
        }
        // Here row counts from 0: message 58 in French (column 3) is cell 57 * 10 + 3 = 573.
        const char *text = table[row * LanguageCount + language];
        if (!text || text[0] == '\0')
            text = table[row * LanguageCount + EnglishLanguage];
        if (!text)
            text = "";
        if (!std::strchr(text, '{')) {
            current[row] = text;
            continue;
        }
        QByteArray resolved(text);
        resolved.replace(CATALOGUE_SUPPORT_URL, supportUrl)
            .replace(CATALOGUE_WEBAPP_URL, webAppUrl)
            .replace(CATALOGUE_WEBAPP_HOST, webAppHost)
            .replace(CATALOGUE_SIGNUP_URL, signUpUrl);
        // A brace that belongs to no mark changes nothing, so the table's own text serves.
        if (resolved == text) {
            current[row] = text;
            continue;
        }
        // Store first, then take the pointer from the stored array: resolved dies at the end of
        // this pass, built[row] lives on.
        built[row] = resolved;
        current[row] = built[row].constData();
    }
}

QString keepOrDefault(const QString &value, const QString &fallback)
{
    return value.isEmpty() ? fallback : value;
}

} // namespace

int languageIndex(const char *locale)
{
    if (!locale)
        return EnglishLanguage;
    // Exact names go first because two columns share "zh": "zh_TW" finds its own column here,
    // while "zh_HK" falls through to the prefix loop and gets zh_CN.
    for (int i = 0; i < LanguageCount; ++i) {
        if (std::strcmp(locale, languageNames[i]) == 0)
            return i;
    }
    if (locale[0] == '\0' || locale[1] == '\0')
        return EnglishLanguage;
    for (int i = 0; i < LanguageCount; ++i) {
        if (asciiLower(locale[0]) == languageNames[i][0] &&
            asciiLower(locale[1]) == languageNames[i][1])
            return i;
    }
    return EnglishLanguage;
}

void setLanguage(int language)
{
    setLanguage(language, messageTable, MessageCount);
}

void setLanguage(int language, const char *const *table, int rows)
{
    Catalogue &c = catalogue();
    c.language = (language >= 0 && language < LanguageCount) ? language : EnglishLanguage;
    c.table = table ? table : messageTable;
    // Clamping keeps select() inside both arrays: 200 rows become 125, and a negative count
    // becomes 0, which makes every text "".
    c.rows = table ? qBound(0, rows, MessageCount) : MessageCount;
    c.select();
}

const char *uiText(MessageId id)
{
    const int row = int(id);
    if (row < 1 || row > MessageCount)
        return "";
    return catalogue().current[row - 1];
}

CatalogueLinks defaultCatalogueLinks()
{
    return {QStringLiteral("https://support.orvalon.com/"),
            QStringLiteral("https://my.orvalon.com/app/station"),
            QStringLiteral("https://my.orvalon.com/access/signup")};
}

void setLinkTargets(const CatalogueLinks &links)
{
    const CatalogueLinks defaults = defaultCatalogueLinks();
    Catalogue &c = catalogue();
    // An empty field returns to the built-in target, not to the one set by an earlier call.
    c.links.supportUrl = keepOrDefault(links.supportUrl, defaults.supportUrl);
    c.links.webAppUrl = keepOrDefault(links.webAppUrl, defaults.webAppUrl);
    c.links.signUpUrl = keepOrDefault(links.signUpUrl, defaults.signUpUrl);
    c.select();
}

QString composeRich(MessageId prefix, const QString &value, MessageId suffix)
{
    // Only the value is escaped; the rows carry markup of their own, such as the list in row 52,
    // which must stay intact.
    return QString::fromUtf8(uiText(prefix)) + value.toHtmlEscaped() +
           QString::fromUtf8(uiText(suffix));
}

QString composeRichLink(MessageId prefix, const QString &url, const QString &linkText,
                        MessageId suffix)
{
    // toHtmlEscaped also converts double quotes, so a quote in url cannot end the href attribute
    // early.
    const QString anchor = QStringLiteral("<a href=\"") + url.toHtmlEscaped() +
                           QStringLiteral("\">") + linkText.toHtmlEscaped() +
                           QStringLiteral("</a>");
    return QString::fromUtf8(uiText(prefix)) + anchor + QString::fromUtf8(uiText(suffix));
}
