#pragma once
// The open time as a screen reader should say it. The status panel's text
// ("開啟時間：0.012秒") is kept as it is for the eye; speech gets its own
// form, in the user's language, with no sign for the speech stack to spell
// or split: "open time 0 point 0 1 2 seconds", "開啟時間 0 點 0 1 2 秒".

#include <QString>

namespace ui {

// `seconds` is the figure as the panel shows it ("0.012").
QString SpokenOpenTime(const QString& seconds);

}  // namespace ui
