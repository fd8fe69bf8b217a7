// What the plain Windows test programs report: one line per check, then "N passed, N failed";
// the program's exit code is non-zero when any failed.
#pragma once

#include <cstdio>
#include <string>

namespace testing_support {

struct CheckLines {
    int passed = 0;
    int failed = 0;
};

inline CheckLines& Lines() {
    static CheckLines lines;
    return lines;
}

inline void Check(bool ok, const std::string& what) {
    (ok ? Lines().passed : Lines().failed)++;
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    std::fflush(stdout);
}

// Prints the summary; the exit code for main.
inline int Summary() {
    std::printf("%d passed, %d failed\n", Lines().passed, Lines().failed);
    return Lines().failed == 0 ? 0 : 1;
}

}  // namespace testing_support
