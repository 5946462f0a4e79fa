#pragma once
// Field names as the dataset matches them: lists separated by ";", each
// name trimmed of bytes up to the blank, compared without regard to case.

#include <vector>

#include "core/String.h"
#include "core/TextRules.h"

namespace data {

// Field names are the same name under the rule every layer shares
// (core::SameName).
inline bool SameFieldName(const core::String& a, const core::String& b) {
  return core::SameName(a.view(), b.view());
}

// Splits "a; b ;c" into its names, in order, each trimmed of bytes <= ' '
// at both ends. An empty last piece (a trailing ";") is not a name; any
// other empty piece is kept, so it fails the lookup like any unknown name.
std::vector<core::String> SplitFieldNames(const core::String& text);

}  // namespace data
