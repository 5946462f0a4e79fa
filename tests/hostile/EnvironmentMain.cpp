// The environment tests' main: `--child ...` runs one child scenario (see
// EnvironmentChild.h); anything else runs the tests.

#include <gtest/gtest.h>

#include <cstring>

#include "EnvironmentChild.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--child") == 0)
    return hostile::RunEnvironmentChild(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
