#pragma once
// The resources compiled into every executable that links orvalon_resources: the pictures
// under ":/resources/" and the toolkit's own translations under ":/translations/qt_XX.qm".

#include <QStringList>

// The languages whose toolkit translation is embedded, as the XX of ":/translations/qt_XX.qm"
// ("de", "zh_CN", ...). Fixed when the build was configured.
QStringList toolkitTranslationLanguages();
