// tools/install-deps against stand-ins for dpkg-query, id, apt-get and sudo: what it installs,
// how, and what it says when it cannot.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>

#include "support/harness.h"

namespace valomire::testing {
namespace {

struct Machine {
    TempDir bin;
    // A machine where the packages named in `missing` are not installed and the user has
    // this uid; with or without sudo.
    Machine(const std::string& missing, int uid, bool withSudo) {
        script("dpkg-query", "for p in " + missing +
                                 "; do [ \"$p\" = \"$3\" ] && exit 1; done\n"
                                 "printf 'install ok installed'\n");
        script("id", "echo " + std::to_string(uid) + "\n");
        script("apt-get", "echo \"$@\" >> " + (bin / "apt.log").string() + "\n");
        if (withSudo)
            script("sudo", "echo sudo >> " + (bin / "apt.log").string() + "\nexec \"$@\"\n");
        std::filesystem::create_symlink("/usr/bin/env", bin / "env");
    }
    void script(const std::string& name, const std::string& body) {
        writeFile(bin / name, "#!/bin/sh\n" + body);
        chmod((bin / name).c_str(), 0755);
    }
    // Runs the tool for a purpose; its exit status, and what it said in `said`.
    int run(const std::string& purpose, std::string& said) {
        std::string command = "PATH='" + bin.path.string() +
                              "' /bin/sh " VALOMIRE_SOURCE_DIR "/tools/install-deps " + purpose +
                              " >'" + (bin / "said").string() + "' 2>&1";
        int status = std::system(command.c_str());
        said = readFile(bin / "said");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string aptLog() const {
        return std::filesystem::exists(bin / "apt.log") ? readFile(bin / "apt.log") : "";
    }
};

TEST(InstallDeps, WhatIsInstalledAndHow) {
    const std::string missingTwo = "Missing Debian packages; as root run: apt-get update && "
                                   "apt-get install -y cmake console-data\n";
    const struct {
        const char* what;
        const char* missing;
        int uid;
        bool sudo;
        const char* purpose;
        int status;
        std::string aptLog, said;
    } cases[] = {
        {"all there", "", 0, false, "test", 0, "", ""},
        {"two missing, as root", "gnumeric libgtest-dev", 0, false, "test", 0,
         "update -qq\ninstall -y -qq libgtest-dev gnumeric\n",
         "== installing libgtest-dev gnumeric\n"},
        {"running needs no test packages", "gnumeric libgtest-dev", 0, false, "run", 0, "", ""},
        {"through sudo", "cmake", 1000, true, "run", 0,
         "sudo\nupdate -qq\nsudo\ninstall -y -qq cmake\n", "== installing cmake\n"},
        {"neither root nor sudo", "cmake console-data", 1000, false, "run", 1, "", missingTwo},
    };
    for (const auto& c : cases) {
        Machine m(c.missing, c.uid, c.sudo);
        std::string said;
        EXPECT_EQ(m.run(c.purpose, said), c.status) << c.what;
        EXPECT_EQ(m.aptLog(), c.aptLog) << c.what;
        EXPECT_EQ(said, c.said) << c.what;
    }
}

} // namespace
} // namespace valomire::testing
