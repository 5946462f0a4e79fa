#pragma once
// What encoding a file that is not UTF-8 (or not the encoding it was said
// to be in) is likely in, for the message that refuses it. The guess comes
// from a statistical detector over the file's lines with non-ASCII bytes:
// byte validity alone cannot tell Big5 from EUC-JP or GB18030.

#include <string>
#include <string_view>

namespace cdstool {

struct EncodingGuess {
  std::string option;  // the --encoding value that reads it ("euc-jp"), or empty
  std::string name;    // the encoding as the message names it ("EUC-JP")
  int confidence = 0;  // 0 to 100
};

// The likely encoding of `sample` (bytes of the file), kept only when the
// detector names one, its confidence is above its floor and the whole
// sample converts from it; otherwise an empty option. `refused` (an
// --encoding value that failed) is never the guess.
EncodingGuess GuessEncoding(std::string_view sample, const std::string& refused = {});

// The bytes the detector judges, from the start of the open descriptor `fd`
// (read with pread, so its offset stays): up to a bounded amount of the
// lines that hold non-ASCII bytes, scanning a bounded stretch of the file.
std::string EncodingSample(int fd);

// When the detector is sure of another encoding than `given` (an
// --encoding value) that reads the sample as other characters, a notice
// that says so; otherwise empty.
std::string EncodingDoubt(std::string_view sample, const std::string& given);

// The text a refusal ends with: " (it looks like EUC-JP, 100% confidence:
// try --encoding euc-jp)", or " (its encoding is not one the detector
// recognises: --encoding names it)".
std::string EncodingHint(const EncodingGuess& guess);

}  // namespace cdstool
