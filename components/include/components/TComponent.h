#pragma once
// Ownership and names: every object of a form is a TComponent owned by the
// form, which destroys what it owns, last created first.

#include <cstddef>
#include <vector>

#include "core/String.h"

namespace components {

class TPersistent {
 public:
  virtual ~TPersistent() = default;
};

enum class TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
 public:
  // Registers with `owner` (may be null), which then destroys this object.
  explicit TComponent(TComponent* owner);
  // Destroys the owned components, last created first, then unregisters
  // from the owner. Sets Destroying() first.
  ~TComponent() override;

  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  virtual const char* ClassName() const { return "TComponent"; }

  const core::String& Name() const { return name_; }
  void SetName(const core::String& name) { name_ = name; }
  TComponent* Owner() const { return owner_; }

  std::size_t ComponentCount() const { return components_.size(); }
  TComponent* Components(std::size_t index) const { return components_[index]; }
  // Owned component of that name (ASCII case-insensitive), or null.
  TComponent* FindComponent(const core::String& name) const;

  // True from the start of the destructor on.
  bool Destroying() const { return destroying_; }

  // Called by the stored-layout reader once every property of every object
  // of the layout is set and every reference is resolved.
  virtual void Loaded() {}

  // Asks `other` to tell this component when it is destroyed (opRemove),
  // so references to it can be dropped. Symmetric, undone on destruction.
  void FreeNotification(TComponent* other);
  void RemoveFreeNotification(TComponent* other);

 protected:
  // Called for each owned component as it is inserted or removed, and for
  // each component registered with FreeNotification when it is destroyed.
  virtual void Notification(TComponent* component, TOperation operation);
  // Sets Destroying() early, for derived destructors that must know it
  // before this base destructor runs.
  void MarkDestroying() { destroying_ = true; }

 private:
  void Insert(TComponent* child);
  void Remove(TComponent* child);

  core::String name_;
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> notifies_;
  bool destroying_ = false;
};

}  // namespace components
