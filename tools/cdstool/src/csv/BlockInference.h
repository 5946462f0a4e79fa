#pragma once
// Choosing the types from the rest of a CSV input on several threads: the
// reading thread cuts the input into blocks of whole records, each block is
// read and its values narrowed on a worker with a TypeInference of its own,
// and the workers' findings are merged. The refusal is the one a reading
// from the start would give first: the earliest block's.

#include <cstddef>
#include <functional>
#include <memory>

#include "csv/BlockOptions.h"
#include "csv/CsvReader.h"
#include "csv/TypeInference.h"

namespace cdstool {

struct BlockInferenceOptions : BlockOptions {
  // Called after each block is handed out, on the reading thread.
  std::function<void()> progress;
};

// Takes every remaining record of `reader` (rows of the inference's width)
// into `inference`, counting blank lines in `blankLines`. Throws what the
// first faulty row gives. Returns null when the input is read to its end,
// or, when a value longer than many blocks left one unfinished, a reader
// of the rest, which the caller reads on one thread.
std::unique_ptr<CsvReader> InferInBlocks(CsvReader& reader, TypeInference& inference,
                                         const BlockInferenceOptions& options,
                                         std::size_t& blankLines);

}  // namespace cdstool
