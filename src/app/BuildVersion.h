#pragma once

namespace app {

// The project's version ("0.1.0") and the git commit the program was built
// from (twelve hex digits, with "-modified" when tracked files differed from
// it; "unknown" when the source was not a git checkout). Written at build
// time; only the program and its window runner link it, so a new commit
// does not relink every test.
const char* BuildVersion();
const char* BuildCommit();

}  // namespace app
