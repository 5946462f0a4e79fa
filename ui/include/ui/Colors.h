#pragma once
// Colours as the stored layout names them: a system colour stands for a
// role of the widget palette in force, any other value is 0x00BBGGRR.

#include <QColor>
#include <QPalette>

namespace ui {

using TColor = unsigned;

inline constexpr TColor kSystemColorFlag = 0xFF000000u;
inline constexpr TColor SystemColor(QPalette::ColorRole role) {
  return kSystemColorFlag | static_cast<TColor>(role);
}

inline constexpr TColor clBtnFace = SystemColor(QPalette::Button);
inline constexpr TColor clBtnText = SystemColor(QPalette::ButtonText);
inline constexpr TColor clBtnHighlight = SystemColor(QPalette::Light);
inline constexpr TColor clBtnShadow = SystemColor(QPalette::Dark);
inline constexpr TColor clWindow = SystemColor(QPalette::Base);
inline constexpr TColor clWindowText = SystemColor(QPalette::WindowText);
inline constexpr TColor clHighlight = SystemColor(QPalette::Highlight);
inline constexpr TColor clHighlightText = SystemColor(QPalette::HighlightedText);
inline constexpr TColor clBlack = 0x000000u;
inline constexpr TColor clWhite = 0xFFFFFFu;

// The colour `color` stands for under `palette`.
QColor ToQColor(TColor color, const QPalette& palette);

}  // namespace ui
