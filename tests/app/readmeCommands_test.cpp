// The README's two commands: the first builds the program alone, so that a
// newcomer's first result does not wait for the test suites; the second
// builds everything and runs every test, and is the command CI runs.
#include "support/files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The indented command lines of the README's text before its first "##"
// heading, in order.
std::vector<std::string> firstCommands(const std::string& readme) {
    std::vector<std::string> commands;
    std::size_t at = 0;
    while (at < readme.size()) {
        std::size_t end = readme.find('\n', at);
        if (end == std::string::npos) end = readme.size();
        const std::string line = readme.substr(at, end - at);
        if (line.rfind("## ", 0) == 0) break;
        if (line.rfind("    ", 0) == 0) commands.push_back(line.substr(4));
        at = end + 1;
    }
    return commands;
}

TEST(readmeCommands, firstBuildsTheProgramAloneAndCiRunsTheTestCommand) {
    const std::string readme = zentrimo::test::readFile(ZENTRIMO_SOURCE_DIR "/README.md");
    const std::string ci = zentrimo::test::readFile(ZENTRIMO_SOURCE_DIR "/.ci/run");
    ASSERT_FALSE(readme.empty());
    ASSERT_FALSE(ci.empty());
    const std::vector<std::string> commands = firstCommands(readme);
    ASSERT_EQ(commands.size(), 2u);

    const std::string& first = commands[0];
    EXPECT_NE(first.find(" && cmake --build build -j2 --target zentrimo && ./build/zentrimo "), std::string::npos)
        << first;
    EXPECT_EQ(first.find("ctest"), std::string::npos) << first;

    const std::string& tests = commands[1];
    EXPECT_NE(tests.find(" && cmake --build build -j2 && ctest --test-dir build"), std::string::npos) << tests;
    EXPECT_EQ(tests.find("--target"), std::string::npos) << tests;
    // CI runs that very command, warnings made errors.
    std::string inCi = tests;
    const std::string buildType = "-DCMAKE_BUILD_TYPE=Release";
    ASSERT_NE(inCi.find(buildType), std::string::npos);
    inCi.insert(inCi.find(buildType) + buildType.size(), " -DZENTRIMO_WERROR=ON");
    EXPECT_NE(ci.find("\n" + inCi + "\n"), std::string::npos) << inCi;
}

}  // namespace
