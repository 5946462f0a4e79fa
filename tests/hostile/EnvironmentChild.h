#pragma once
// The child side of the environment tests: `--child <file> <step>...` runs
// the steps on a dataset bound to <file> and prints one line per step:
//   make           write a valid file of three records (through the dataset)
//   engine=<path>  look for the engine library at <path> first
//   engine=        back to the default place (beside the executable)
//   open / close   "ok" (open: "ok <records>"), or "<class>: <message>"
// The process ends normally whatever the steps did; a crash or a hang is
// the fault the parent looks for.

namespace hostile {

int RunEnvironmentChild(int argc, char** argv);

}  // namespace hostile
