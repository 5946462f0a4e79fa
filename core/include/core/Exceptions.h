#pragma once
// The exception classes of the program. Each carries its message as a
// code page 950 String and names its class, which the start-up failure box
// shows. Errors inside the engine are status values; from the data layer up
// they are these exceptions, reported by the application object.

#include <cstdint>
#include <exception>

#include "core/String.h"

namespace core {

class Exception : public std::exception {
 public:
  explicit Exception(String message) : message_(std::move(message)) {}
  const String& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  virtual const char* ClassName() const { return "Exception"; }

 private:
  String message_;
};

#define CORE_EXCEPTION_CLASS(Name, Base)                     \
  class Name : public Base {                                 \
   public:                                                   \
    using Base::Base;                                        \
    const char* ClassName() const override { return #Name; } \
  }

// The silent abort: the application's error report shows nothing for it.
CORE_EXCEPTION_CLASS(EAbort, Exception);
CORE_EXCEPTION_CLASS(EDatabaseError, Exception);
// An error text reported by the dataset engine.
CORE_EXCEPTION_CLASS(EDBClient, EDatabaseError);
CORE_EXCEPTION_CLASS(EStreamError, Exception);
CORE_EXCEPTION_CLASS(EFileStreamError, EStreamError);
CORE_EXCEPTION_CLASS(EFOpenError, EFileStreamError);
CORE_EXCEPTION_CLASS(EFCreateError, EFileStreamError);
// A write that failed after the file was created (a full disk, an I/O error).
CORE_EXCEPTION_CLASS(EWriteError, EFileStreamError);
CORE_EXCEPTION_CLASS(EResNotFound, Exception);
// A value that a field cannot convert or hold.
CORE_EXCEPTION_CLASS(EConvertError, Exception);
CORE_EXCEPTION_CLASS(EOutOfMemory, Exception);

#undef CORE_EXCEPTION_CLASS

// Failure to create an engine object; carries the status code.
class EOleSysError : public Exception {
 public:
  EOleSysError(String message, std::uint32_t code) : Exception(std::move(message)), code_(code) {}
  std::uint32_t ErrorCode() const { return code_; }
  const char* ClassName() const override { return "EOleSysError"; }

 private:
  std::uint32_t code_;
};

// "%s: %s": a component's message with the component's name in front.
String ComponentMessage(const String& componentName, const String& text);

}  // namespace core
