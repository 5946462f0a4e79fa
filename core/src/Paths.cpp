/*
 * Splits paths as plain text at the last slash and the last dot after it, without asking the file
 * system; FolderOf keeps the slash, so folder plus base name gives the path back.
 */
#include "core/Paths.h"

namespace core {
namespace {

std::size_t BaseStart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Where the extension of the last part starts, or npos.
std::size_t ExtensionStart(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "a.b/c" has no extension.
  return dot == std::string_view::npos || dot < BaseStart(path) ? std::string_view::npos : dot;
}

}  // namespace

std::string FolderOf(std::string_view path) { return std::string(path.substr(0, BaseStart(path))); }

std::string FolderToOpen(std::string_view path) {
  const std::size_t start = BaseStart(path);
  // An empty folder name cannot be opened, so a bare "a.txt" gives ".".
  return start == 0 ? std::string(".") : std::string(path.substr(0, start));
}

std::string BaseNameOf(std::string_view path) { return std::string(path.substr(BaseStart(path))); }

std::string ExtensionOf(std::string_view path) {
  const std::size_t dot = ExtensionStart(path);
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string StemOf(std::string_view path) {
  const std::size_t start = BaseStart(path);
  const std::size_t dot = ExtensionStart(path);
  // A leading dot does not end the stem: ".profile" stays whole, though ExtensionOf returns
  // ".profile" too.
  const std::size_t end = dot == std::string_view::npos || dot == start ? path.size() : dot;
  return std::string(path.substr(start, end - start));
}

// The extension is given with its dot, as ".txt"; only ASCII letters ignore case.
bool HasExtension(std::string_view path, std::string_view extension) {
  const std::string own = ExtensionOf(path);
  if (own.size() != extension.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < own.size(); ++i) {
    if (lower(own[i]) != lower(extension[i])) return false;
  }
  return true;
}

}  // namespace core
