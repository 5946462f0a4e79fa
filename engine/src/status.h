#pragma once
// A small status value: every fallible engine step returns one. The kinds map
// one to one onto the cds_status values of the C interface.

#include <string>
#include <utility>

#include "cdsengine.h"

namespace engine {

class Status {
 public:
  Status() = default;

  static Status OK() { return Status(); }
  static Status InvalidArgument(std::string text) {
    return Status(CDS_INVALID_ARGUMENT, std::move(text));
  }
  // Text after "Invalid data packet: ", saying where and what.
  static Status Corruption(const std::string& text) {
    return Status(CDS_CORRUPTION, "Invalid data packet: " + text);
  }
  static Status NotFound(std::string text) { return Status(CDS_NOT_FOUND, std::move(text)); }
  static Status NoMemory() {
    return Status(CDS_NO_MEMORY, "Insufficient memory for this operation");
  }
  static Status Unsupported(std::string text) { return Status(CDS_UNSUPPORTED, std::move(text)); }
  static Status Constraint(std::string text) { return Status(CDS_CONSTRAINT, std::move(text)); }

  bool ok() const { return code_ == CDS_OK; }
  cds_status code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  Status(cds_status code, std::string message) : code_(code), message_(std::move(message)) {}

  cds_status code_ = CDS_OK;
  std::string message_;
};

}  // namespace engine

// Returns early from the enclosing function when `expr` fails.
#define CDS_RETURN_IF_ERROR(expr)              \
  do {                                         \
    ::engine::Status cds_status_ = (expr);     \
    if (!cds_status_.ok()) return cds_status_; \
  } while (0)
