// The folders of the program include one another only downwards, as the README's table of
// folders says: every include of every program file is checked against that table, and the
// table itself must have no cycle.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
// The build has to define QUIL_SOURCE_DIR as a string with the root of the source tree.
const fs::path kRoot = QUIL_SOURCE_DIR;

using Allowed = std::map<std::string, std::set<std::string>>;

// The README's rows "| `folder/` | ... | `a/` `b/` |".
Allowed ReadTable() {
    std::ifstream in(kRoot / "README.md");
    std::string line;
    bool inSection = false;
    Allowed allowed;
    // The greedy middle part leaves just the last cell in the second group. A row for a/ whose
    // last cell lists b/ and c/ yields the key a with the set {b, c}.
    const std::regex row(R"(^\| `([a-z0-9_]+)/` \|.*\|([^|]*)\|\s*$)");
    const std::regex folder("`([a-z0-9_]+)/`");
    while (std::getline(in, line)) {
        // Any second-level heading opens or ends the section; deeper headings start with ### and
        // leave it as it is.
        if (line.rfind("## ", 0) == 0) inSection = line == "## Layout of the source";
        std::smatch m;
        if (!inSection || !std::regex_match(line, m, row)) continue;
        // Creates the key even when the last cell names no folder, so a folder that may include
        // nothing is still checked.
        auto& set = allowed[m[1]];
        // A copy, because the iterators below point into the string they search.
        const std::string last = m[2];
        for (std::sregex_iterator it(last.begin(), last.end(), folder), end; it != end; ++it) set.insert((*it)[1]);
    }
    return allowed;
}

TEST(SourceLayout, EveryIncludeGoesDownTheReadmesTable) {
    const Allowed allowed = ReadTable();
    // An empty table would let the loop pass without checking anything.
    ASSERT_GE(allowed.size(), 8u) << "the README's table of folders was not found";
    // Matches only quoted includes with a folder in front, and captures that first folder.
    const std::regex include(R"(^\s*#\s*include\s+"([a-z0-9_]+)/[^"]+")");
    int files = 0;
    for (const auto& [folder, may] : allowed) {
        ASSERT_TRUE(fs::is_directory(kRoot / folder)) << folder << "/ is in the table but not in the tree";
        for (const auto& entry : fs::recursive_directory_iterator(kRoot / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".cpp") continue;
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                std::smatch m;
                if (!std::regex_search(line, m, include)) continue;
                const std::string target = m[1];
                if (target == folder) continue;
                EXPECT_TRUE(may.count(target))
                    << fs::relative(entry.path(), kRoot).string() << ":" << n << " includes " << target
                    << "/, which the README does not allow " << folder << "/ to include";
            }
        }
    }
    // Guards against a walk that finds almost no files and so proves nothing.
    EXPECT_GT(files, 50);
}

TEST(SourceLayout, TheTableHasNoCycle) {
    const Allowed allowed = ReadTable();
    ASSERT_FALSE(allowed.empty());
    std::map<std::string, int> state;  // 1: on the path, 2: done
    // The path is passed by value, so each branch keeps its own trail. If a includes b and b
    // includes a, the failure reads a/ b/ a/.
    std::function<void(const std::string&, std::string)> visit = [&](const std::string& f, std::string path) {
        path += f + "/ ";
        if (state[f] == 1) {
            ADD_FAILURE() << "cycle: " << path;
            return;
        }
        // Finished folders are not walked again, however many others include them.
        if (state[f] == 2) return;
        state[f] = 1;
        // A folder named only in a last cell has no row and ends the branch.
        if (auto it = allowed.find(f); it != allowed.end())
            for (const auto& down : it->second) visit(down, path);
        state[f] = 2;
    };
    for (const auto& [folder, may] : allowed) visit(folder, "");
}

}  // namespace
