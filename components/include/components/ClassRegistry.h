#pragma once
// The class registry of the stored-layout reader: for each class name, how
// to create an instance, the property table (name -> setter), whether an
// instance is placed on a parent window, and for a form class the fields
// and methods it publishes. Lookups walk up to the parent class, so a table
// registered for a base class serves every class derived from it.

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "components/Events.h"
#include "components/LayoutErrors.h"
#include "components/PropertyValue.h"
#include "components/TComponent.h"
#include "core/String.h"

namespace components {

using Factory = std::function<TComponent*(TComponent* owner)>;
using ValueSetter = std::function<void(TComponent& object, const PropertyValue& value)>;
// `target` is the component the stored name resolved to, once every object
// of the layout exists.
using ReferenceSetter = std::function<void(TComponent& object, TComponent* target)>;
using EventSetter = std::function<void(TComponent& object, TNotifyEvent handler)>;
// Places a visual control on the object it is stored inside.
using ParentSetter = std::function<void(TComponent& control, TComponent& parent)>;
// Stores `object` in the root's published field; false when its class does
// not fit the field.
using FieldAssigner = std::function<bool(TComponent& root, TComponent* object)>;
// The root's published method as a handler.
using MethodBinder = std::function<TNotifyEvent(TComponent& root)>;

struct PropertyInfo {
  enum class Kind { kValue, kReference, kEvent };
  core::String name;
  Kind kind = Kind::kValue;
  ValueSetter value;
  ReferenceSetter reference;
  EventSetter event;
};

class ClassInfo {
 public:
  ClassInfo(core::String name, const ClassInfo* parent, Factory factory);

  const core::String& Name() const { return name_; }
  const ClassInfo* Parent() const { return parent_; }
  // Null for a class that is never created from a layout (a base class).
  const Factory& Create() const { return factory_; }

  // Searches this class, then its ancestors; null when absent.
  const PropertyInfo* FindProperty(const core::String& name) const;
  const ParentSetter* FindParentSetter() const;
  const FieldAssigner* FindField(const core::String& name) const;
  const MethodBinder* FindMethod(const core::String& name) const;

  void AddProperty(PropertyInfo property);
  void SetParentSetter(ParentSetter setter) { parentSetter_ = std::move(setter); }
  void AddField(core::String name, FieldAssigner assign);
  void AddMethod(core::String name, MethodBinder bind);

 private:
  core::String name_;
  const ClassInfo* parent_;
  Factory factory_;
  std::vector<PropertyInfo> properties_;
  ParentSetter parentSetter_;
  std::vector<std::pair<core::String, FieldAssigner>> fields_;
  std::vector<std::pair<core::String, MethodBinder>> methods_;
};

// Registers a class (replacing an earlier one of that name). `parentName`
// is empty for a root class, otherwise a class registered before. The
// returned entry lives until the program ends.
ClassInfo& RegisterClass(const core::String& name, const core::String& parentName, Factory factory);
// Null when no class of that name (ASCII case-insensitive) is registered.
const ClassInfo* FindClass(const core::String& name);
// Throws EClassNotFound "Class %s not found".
const ClassInfo& GetClass(const core::String& name);

// Typed front end of RegisterClass:
//   ClassRegistration<TButton>("TButton", "TControl")
//       .Property("Caption", [](TButton& b, const PropertyValue& v) { ... })
//       .Event("OnClick", [](TButton& b, TNotifyEvent e) { ... });
// A class without a public (TComponent* owner) constructor gets no factory.
template <typename T>
class ClassRegistration {
 public:
  ClassRegistration(const char* name, const char* parentName)
      : info_(RegisterClass(name, parentName, MakeFactory())) {}

  template <typename F>
  ClassRegistration& Property(const char* name, F setter) {
    PropertyInfo p;
    p.name = name;
    p.kind = PropertyInfo::Kind::kValue;
    p.value = [setter](TComponent& object, const PropertyValue& value) {
      setter(static_cast<T&>(object), value);
    };
    info_.AddProperty(std::move(p));
    return *this;
  }

  // A reference to a component of class Target (or derived).
  template <typename Target, typename F>
  ClassRegistration& Reference(const char* name, F setter) {
    PropertyInfo p;
    p.name = name;
    p.kind = PropertyInfo::Kind::kReference;
    p.reference = [setter](TComponent& object, TComponent* target) {
      auto* typed = dynamic_cast<Target*>(target);
      if (target != nullptr && typed == nullptr) {
        throw EReadError(messages::kInvalidPropertyValue);
      }
      setter(static_cast<T&>(object), typed);
    };
    info_.AddProperty(std::move(p));
    return *this;
  }

  template <typename F>
  ClassRegistration& Event(const char* name, F setter) {
    PropertyInfo p;
    p.name = name;
    p.kind = PropertyInfo::Kind::kEvent;
    p.event = [setter](TComponent& object, TNotifyEvent handler) {
      setter(static_cast<T&>(object), std::move(handler));
    };
    info_.AddProperty(std::move(p));
    return *this;
  }

  // Instances are visual controls placed on the object they are stored in.
  template <typename F>
  ClassRegistration& Parented(F setter) {
    info_.SetParentSetter([setter](TComponent& control, TComponent& parent) {
      setter(static_cast<T&>(control), parent);
    });
    return *this;
  }

  // A published field of a form class: the reader stores the object of that
  // name in it.
  template <typename U>
  ClassRegistration& Field(const char* name, U* T::*member) {
    info_.AddField(name, [member](TComponent& root, TComponent* object) {
      auto* typed = dynamic_cast<U*>(object);
      if (typed == nullptr) return false;
      static_cast<T&>(root).*member = typed;
      return true;
    });
    return *this;
  }

  // A published method of a form class, bound by name to event properties.
  ClassRegistration& Method(const char* name, void (T::*method)(TComponent* sender)) {
    info_.AddMethod(name, [method](TComponent& root) -> TNotifyEvent {
      T* self = &static_cast<T&>(root);
      return [self, method](TComponent* sender) { (self->*method)(sender); };
    });
    return *this;
  }

 private:
  static Factory MakeFactory() {
    if constexpr (!std::is_abstract_v<T> && std::is_constructible_v<T, TComponent*>) {
      return [](TComponent* owner) -> TComponent* { return new T(owner); };
    } else {
      return nullptr;
    }
  }

  ClassInfo& info_;
};

}  // namespace components
