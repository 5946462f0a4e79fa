#pragma once
// Reading the rest of a CSV input into typed rows on several threads: the
// reading thread cuts the input into blocks of whole records, workers read
// and check a block each, and the reading thread hands the rows to the sink
// in file order. A block's rows before its fault are handed on first, so
// the refusal, the sink's or the reading's, is the one a reading from the
// start would give.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "csv/BlockOptions.h"
#include "csv/CsvImport.h"
#include "csv/CsvReader.h"

namespace cdstool {

struct BlockLoadOptions : BlockOptions {
  bool lossy = false;
  // Called after each block's rows are handed on, with their count so far.
  std::function<void(std::size_t rows)> progress;
};

struct BlockLoadCounts {
  std::size_t rows = 0;
  std::size_t filledRows = 0;
  std::size_t lossyValues = 0;
  std::size_t blankLines = 0;
};

// Hands every remaining record of `reader` to `sink` as rows of `columns`,
// adding to `counts`. Returns null at the end of input, or, when a value
// longer than many blocks left one unfinished, a reader of the rest, which
// the caller reads on one thread.
std::unique_ptr<CsvReader> LoadInBlocks(CsvReader& reader, const std::vector<CsvColumn>& columns,
                                        RowSink& sink, const BlockLoadOptions& options,
                                        BlockLoadCounts& counts);

}  // namespace cdstool
