#pragma once
// Floating-point numbers as the tool writes them.

#include <string>

namespace cdstool {

// The shortest text that reads back as the same double ("0.1", "1e+300",
// "inf", "-inf", "nan").
std::string FormatDouble(double value);

}  // namespace cdstool
