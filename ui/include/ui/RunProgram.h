#pragma once
// The program's run time around its start-up block: opening the display,
// creating the application object, reporting a failure that escapes the
// block, and the end (the application object with its forms destroyed,
// then the engine library released, then the engine thread undone).

#include <functional>

namespace ui {

// Runs `startupBlock` and returns the process's exit code: 0 after a normal
// end; 1 when the block fails (after the "Application Error" box) or when
// no display can be opened (after one line on standard error).
int RunProgram(int& argc, char** argv, const std::function<void()>& startupBlock);

}  // namespace ui
