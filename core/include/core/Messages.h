#pragma once
// The texts the core layer raises, written once.

namespace core::messages {

inline constexpr const char* kCannotOpenFile = "Cannot open file %s";
inline constexpr const char* kCannotCreateFile = "Cannot create file %s";
inline constexpr const char* kResourceNotFound = "Resource %s not found";

}  // namespace core::messages
