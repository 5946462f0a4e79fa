#pragma once
// ui::Guarded for the Qt entries that return a value (accessibility
// queries, focus chain questions): `fallback` when the body fails.

#include <utility>

#include "ui/Dispatch.h"

namespace ui::grid {

template <typename T, typename F>
T GuardedResult(T fallback, F&& body) noexcept {
  T result = std::move(fallback);
  Guarded([&] { result = std::forward<F>(body)(); });
  return result;
}

}  // namespace ui::grid
