#pragma once
// How a dataset uses its file: one setting, read by its open, its close and
// its saves.

namespace data {

enum class FileUse {
  // The program's: the open reads the file and holds it (no other holder
  // may open it, the tool's writers are refused, its readers still read)
  // until the data is released; every close writes it back.
  kHold,
  // A reader's: the file is only ever read, and no lock lasts past the read.
  kRead,
  // A writer's: the open reads the file under the writers' lock, refused
  // while anyone reads or holds it, and keeps that lock until the data is
  // released; only an explicit save writes it.
  kChange,
};

}  // namespace data
