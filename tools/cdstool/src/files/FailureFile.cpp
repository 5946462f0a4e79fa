#include "files/FailureFile.h"

#include "core/Paths.h"
#include "core/String.h"
#include "files/FileReasons.h"
#include "text/Utf8Text.h"

namespace cdstool {

namespace {

// Where `word` stands in `text` as the messages name a file: after a space
// or at the start, and before ": " or at the end; or npos.
std::size_t FindWord(const std::string& text, const std::string& word) {
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    const bool starts = at == 0 || text[at - 1] == ' ';
    const bool ends = end == text.size() || text.compare(end, 2, ": ") == 0;
    if (starts && ends) return at;
  }
  return std::string::npos;
}

}  // namespace

void FailureFile::Set(std::string name, std::string path, std::string alias) {
  name_ = std::move(name);
  path_ = std::move(path);
  alias_ = std::move(alias);
}

std::string FailureFile::About(const std::string& message, bool openFailed,
                               bool createFailed) const {
  if (path_.empty()) return message;
  std::string text = message;
  // The dataset's own messages begin with its name, the file's last part;
  // the file's messages name the path.
  const std::string ownName = core::BaseNameOf(path_) + ": ";
  bool named = false;
  if (text.compare(0, ownName.size(), ownName) == 0) {
    text = name_ + ": " + text.substr(ownName.size());
    named = true;
  }
  for (const std::string* path : {&path_, &alias_}) {
    if (path->empty()) continue;
    // The lower layers show a path in code page 950, where a character it
    // lacks became "?": that form names the file too.
    for (const std::string& shown : {*path, Utf8(core::PathForMessage(core::String(*path)))}) {
      const std::size_t at = FindWord(text, shown);
      if (at == std::string::npos) continue;
      text.replace(at, shown.size(), name_);
      named = true;
      break;
    }
  }
  if (!named && FindWord(text, name_) == std::string::npos) text = name_ + ": " + text;
  const std::string& file = alias_.empty() ? path_ : alias_;
  const std::string why = openFailed     ? WhyNotReadable(file)
                          : createFailed ? WhyNotWritable(file)
                                         : std::string();
  if (!why.empty()) text += ": " + why;
  return text;
}

}  // namespace cdstool
