#pragma once
// The texts of the two error reports: the application's error box and the
// box of a failure that escapes the start-up block.

#include <exception>

#include "core/String.h"

namespace ui {

// The exception's message: core::Exception's own, else what().
core::String ExceptionMessage(const std::exception& error);
// The class name the start-up box shows.
core::String ExceptionClassName(const std::exception& error);

// `message` with "." appended when it is not empty and its last character
// sorts after "." (a double-byte character counts by its lead byte).
core::String WithFullStop(const core::String& message);

// "Exception <class> in module <module> at <address>.\n<message>."
core::String StartupFailureText(const std::exception& error);
inline constexpr const char* kStartupFailureCaption = "Application Error";

}  // namespace ui
