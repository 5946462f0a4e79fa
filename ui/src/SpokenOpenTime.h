#pragma once
// The open time as a screen reader should say it. The status panel's text
// ("開啟時間：0.012秒") is kept as it is for the eye; speech gets its own
// form, in the user's language, with the figure in characters the voice
// reads as a number (a Mandarin voice drops the decimal point of "0.012"
// but reads "零點零一二").

#include <QString>

namespace ui {

// `seconds` is the figure as the panel shows it ("0.012").
QString SpokenOpenTime(const QString& seconds);

}  // namespace ui
