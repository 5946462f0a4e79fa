#pragma once
// Event handlers: a published method of the form bound to an event property
// of one of its components by the stored layout.

#include <functional>

namespace components {

class TComponent;

// An event with the sender as its one argument (OnShow, OnClick).
using TNotifyEvent = std::function<void(TComponent* sender)>;

}  // namespace components
