#pragma once
// The small text rules that every layer above the engine shares, each
// defined once here (docs/packet-format.md, "The same name", states the first). The
// engine, which does not use core, keeps its own copy of SameName in
// engine/src/field_types.cpp; one table of cases runs against both.

#include <string>
#include <string_view>

#include "core/String.h"

namespace core {

// True when `a` and `b` are the same field, component or property name:
// ASCII letters fold, the two bytes of a double-byte character (a lead byte
// 0x81-0xFE and the byte after it, whatever it is) compare exactly, and the
// locale is never consulted.
bool SameName(std::string_view a, std::string_view b);

// The key of a name under SameName: SameName(a, b) exactly when their keys
// are equal, so a hash set of keys finds repeated names in one pass.
std::string FoldedName(std::string_view name);

// `text` without the bytes up to the blank (0x00-0x20) at both ends.
std::string_view TrimBlanks(std::string_view text);

}  // namespace core
