// scripts/web-libraries.sh on a download that is not the pinned one: the
// browser build's libraries are built from tarballs fetched over plain HTTP,
// so a tarball whose SHA-256 differs from the one in the script must be
// refused before anything of it is unpacked or built, and removed, so that the
// next run fetches it again instead of refusing forever. Runs offline: the
// tampered tarball is put where the script keeps its downloads.
#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace zentrimo::test;

const fs::path kScript = fs::path(ZENTRIMO_SOURCE_DIR) / "scripts" / "web-libraries.sh";

bool emscriptenInstalled() {
    const ProcessRun run = zentrimo::test::runProgram("sh", {"-c", "command -v emcc emcmake emconfigure emmake"});
    return run.exited() && run.exitStatus == 0;
}

TEST(webLibraries, tarballThatIsNotThePinnedOneIsRefusedAndRemoved) {
    if (!emscriptenInstalled()) GTEST_SKIP() << "em++ is not installed; the script stops before any download";
    Scratch dir;
    // zlib is the first library the script builds.
    const fs::path third = dir / "build" / "third-party";
    const fs::path tarball = third / "download" / "zlib_1.2.13.dfsg.orig.tar.bz2";
    writeFile(tarball, "not the tarball Debian publishes\n");

    const ProcessRun run = dir.run("bash", {kScript.string(), (dir / "build").string()});

    ASSERT_TRUE(run.exited()) << run.err;
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_NE(run.err.find("zlib_1.2.13.dfsg.orig.tar.bz2 has SHA-256 "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("refused"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(tarball));
    // Nothing unpacked, built, installed or marked as built.
    EXPECT_EQ(listing(third), std::vector<std::string>{"download"});
    EXPECT_TRUE(fs::is_empty(third / "download"));
}

}  // namespace
