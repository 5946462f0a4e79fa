#pragma once
// The exceptions of the stored-layout reader and the texts it raises,
// written once.

#include "core/Exceptions.h"

namespace components {

// A layout that cannot be read: a syntax error, an unknown class or
// property, a value of the wrong kind, a reference or method that is absent.
class EFilerError : public core::EStreamError {
 public:
  using core::EStreamError::EStreamError;
  const char* ClassName() const override { return "EFilerError"; }
};

class EReadError : public EFilerError {
 public:
  using EFilerError::EFilerError;
  const char* ClassName() const override { return "EReadError"; }
};

class EClassNotFound : public EFilerError {
 public:
  using EFilerError::EFilerError;
  const char* ClassName() const override { return "EClassNotFound"; }
};

class EParserError : public core::Exception {
 public:
  using core::Exception::Exception;
  const char* ClassName() const override { return "EParserError"; }
};

namespace messages {

inline constexpr const char* kSyntaxError = "Layout line %d: %s expected";
inline constexpr const char* kTextOutsideCodePage = "Layout line %d: text outside code page 950";
inline constexpr const char* kNumberOutOfRange = "Layout line %d: number out of range";
inline constexpr const char* kClassNotFound = "Class %s not found";
inline constexpr const char* kWrongRootClass = "Layout of %s cannot be read into a %s";
inline constexpr const char* kDuplicateName = "A component named %s already exists";
inline constexpr const char* kErrorReading = "Error reading %s.%s: %s";
inline constexpr const char* kPropertyDoesNotExist = "Property %s does not exist";
inline constexpr const char* kInvalidPropertyValue = "Invalid property value";
inline constexpr const char* kComponentNotFound = "Component %s not found";
inline constexpr const char* kMethodNotFound = "Method %s not found";
inline constexpr const char* kFieldClassMismatch = "Field %s cannot hold a %s";
inline constexpr const char* kNoParentWindow = "Control %s cannot be placed on %s";

}  // namespace messages
}  // namespace components
