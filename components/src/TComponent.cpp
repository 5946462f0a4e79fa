#include "components/TComponent.h"

#include <algorithm>

#include "core/TextRules.h"

namespace components {

namespace {

void Erase(std::vector<TComponent*>& list, TComponent* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

TComponent::TComponent(TComponent* owner) {
  if (owner != nullptr) owner->Insert(this);
}

TComponent::~TComponent() {
  destroying_ = true;
  // Everyone holding a reference to this object drops it now.
  while (!notifies_.empty()) {
    TComponent* other = notifies_.back();
    notifies_.pop_back();
    Erase(other->notifies_, this);
    other->Notification(this, TOperation::opRemove);
  }
  // Owned components go last created first; each is unhooked before it is
  // destroyed so it does not call back into this half-destroyed owner.
  while (!components_.empty()) {
    TComponent* child = components_.back();
    components_.pop_back();
    child->owner_ = nullptr;
    delete child;
  }
  if (owner_ != nullptr) owner_->Remove(this);
}

TComponent* TComponent::FindComponent(const core::String& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* child : components_) {
    if (core::SameName(child->Name().view(), name.view())) return child;
  }
  return nullptr;
}

void TComponent::FreeNotification(TComponent* other) {
  if (other == nullptr || other == this) return;
  if (std::find(notifies_.begin(), notifies_.end(), other) == notifies_.end()) {
    notifies_.push_back(other);
  }
  if (std::find(other->notifies_.begin(), other->notifies_.end(), this) == other->notifies_.end()) {
    other->notifies_.push_back(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* other) {
  if (other == nullptr) return;
  Erase(notifies_, other);
  Erase(other->notifies_, this);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove) RemoveFreeNotification(component);
  // Siblings learn of each other's arrival and departure through their owner,
  // so a reference to a component of the same owner is dropped in time.
  for (TComponent* child : components_) {
    if (child != component) child->Notification(component, operation);
  }
}

void TComponent::Insert(TComponent* child) {
  components_.push_back(child);
  child->owner_ = this;
  Notification(child, TOperation::opInsert);
}

void TComponent::Remove(TComponent* child) {
  Notification(child, TOperation::opRemove);
  Erase(components_, child);
  child->owner_ = nullptr;
}

}  // namespace components
