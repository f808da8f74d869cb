#pragma once

#include <QString>

#include <gtest/gtest.h>

// For tests that check a file with another program (rsvg-convert, soffice, pdftotext): where the
// program is missing the test is skipped with a line that says so, except in CI, which installs
// every such program, so that a check that silently stopped running fails there instead.
#define OSTREL_SKIP_WITHOUT_TOOL(why)                                                                        \
    do {                                                                                                     \
        if (qEnvironmentVariable("CI") == QLatin1String("true"))                                             \
            FAIL() << why << " (CI installs it; see scripts/deps.sh)";                                       \
        GTEST_SKIP() << why;                                                                                 \
    } while (false)
