// Where the configured link targets go inside the table's texts. Private to the catalogue:
// `setLinkTargets` and `setLanguage` replace every mark, so no caller ever sees one.
#pragma once

#define CATALOGUE_SUPPORT_URL "{support-url}"
#define CATALOGUE_WEBAPP_URL "{webapp-url}"
#define CATALOGUE_WEBAPP_HOST "{webapp-host}"
#define CATALOGUE_SIGNUP_URL "{signup-url}"

// The anchors as the table writes them; the text of the support and sign-up links is the
// language's own, the web-app link shows the host name.
#define SUPPORT_LINK(text) "<a href=\"" CATALOGUE_SUPPORT_URL "\">" text "</a>"
#define WEBAPP_LINK "<a href=\"" CATALOGUE_WEBAPP_URL "\">" CATALOGUE_WEBAPP_HOST "</a>"
#define SIGNUP_LINK(text) "<a href=\"" CATALOGUE_SIGNUP_URL "\">" text "</a>"
