// What the two files of the named-option tests (namedOptions_test.cpp and
// namedOptionsMessages_test.cpp) both use: the parser, its option table and
// the layouts and outcomes its help and file names speak of.
#ifndef ZENTRIMO_TESTS_APP_NAMEDOPTIONSTESTING_H
#define ZENTRIMO_TESTS_APP_NAMEDOPTIONSTESTING_H

#include "app/namedOptions.h"
#include "app/optionTable.h"

#include "analysis/resultLayout.h"
#include "app/bytesRun.h"
#include "base/numberText.h"
#include "output/runOutcome.h"
#include "support/files.h"

#include <string>
#include <vector>

namespace namedOptionsTesting {

using zentrimo::NamedCommandLine;
using zentrimo::NamedRequest;
using zentrimo::parseNamedOptions;
using zentrimo::ResultFormat;
using Values = std::vector<std::string>;

}  // namespace namedOptionsTesting

#endif
