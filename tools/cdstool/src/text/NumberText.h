#pragma once
// Floating-point numbers as the tool writes them.

#include <cstddef>
#include <string>

namespace cdstool {

// The shortest text that reads back as the same double ("0.1", "1e+300",
// "inf", "-inf", "nan").
std::string FormatDouble(double value);

// A count with its noun: "1 value", "3 values".
std::string CountOf(std::size_t count, const char* one, const char* many);

}  // namespace cdstool
