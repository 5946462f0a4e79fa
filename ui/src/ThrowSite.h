#pragma once
// Where the most recent exception on this thread was thrown: the program's
// module and the address of the throw within it, as the start-up failure
// box names them.

#include <string>

namespace ui {

struct ThrowSite {
  std::string module;        // file name of the module, without its folder
  unsigned long offset = 0;  // address of the throw relative to the module's base
  bool known = false;
};

ThrowSite LastThrowSite();

}  // namespace ui
