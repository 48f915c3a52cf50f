#pragma once
// The factory tests' diagnostics: the stops a close or a loss gave up, and what a stop that
// outlived its dialog did. No station identity, no key.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMfgTest)
