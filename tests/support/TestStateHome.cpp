// Linked into every test program: the programs under test log to a file in the user's state
// folder, so before any test runs that folder is pointed into the build tree. A test that sets
// XDG_STATE_HOME itself (ScopedEnv) still wins.

#include <cstdlib>

namespace {

const bool kStateHomeSet = [] {
    ::setenv("XDG_STATE_HOME", SERVOPROG_TEST_STATE_HOME, 1);
    return true;
}();

}  // namespace
