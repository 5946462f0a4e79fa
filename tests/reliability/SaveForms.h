#pragma once
// The two forms of the one crash-safe writer: the dataset's save writes its
// packet in one call, `export --out` writes its CSV in pieces as it makes
// them. The save tests run each form.

#include <algorithm>
#include <string>

#include "core/Files.h"

namespace reliability {

enum class Writer { kWhole, kInPieces };

inline const char* WriterName(Writer writer) {
  return writer == Writer::kWhole ? "whole" : "in pieces";
}

// Pieces of 1, 4, 13, 40... bytes, then as large as what is left allows.
inline void Save(Writer writer, const std::string& path, const core::Bytes& bytes) {
  if (writer == Writer::kWhole) {
    core::ReplaceFile(path, bytes);
    return;
  }
  core::ReplacingFile file(path);
  for (std::size_t at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 3 + 1) {
    file.Write(bytes.data() + at, std::min(piece, bytes.size() - at));
  }
  file.Commit();
}

}  // namespace reliability
