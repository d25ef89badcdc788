// Tests on the shared data folder (../shared beside the checkout, or the
// folder the build names in ZENTRIMO_SHARED_DIR): the full real plates and
// their reference outputs, which are not part of the repository. Without the
// folder such a test is skipped with a message that names it, instead of
// failing on files it cannot read.
#ifndef ZENTRIMO_TESTS_SUPPORT_SHAREDDATA_H
#define ZENTRIMO_TESTS_SUPPORT_SHAREDDATA_H

#include "support/files.h"

#include <gtest/gtest.h>

#include <string>

// The first statement of a test (or of its fixture's SetUp) that reads the
// shared data folder: skips the test when the folder is absent. A macro, as
// only a return from the test's own body ends it.
#define ZENTRIMO_REQUIRE_SHARED_DATA()                                                   \
    do {                                                                                 \
        const std::string zentrimoSharedMissing = ::zentrimo::test::sharedDataMissing(); \
        if (!zentrimoSharedMissing.empty()) GTEST_SKIP() << zentrimoSharedMissing;       \
    } while (false)

#endif
