// The environment tests' main: `--child ...` runs one child scenario (see
// environment_child.h); anything else runs the tests.

#include <gtest/gtest.h>

#include <cstring>

#include "environment_child.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--child") == 0)
    return hostile::RunEnvironmentChild(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
