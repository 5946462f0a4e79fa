/*
 * Holds the table of registered classes that layout reading relies on. Each entry points at its
 * parent's entry, and the member lookups climb that chain from the class upwards, so what a class
 * registers hides an inherited item of the same name. Names compare without regard to ASCII case.
 * A parent has to be registered before the classes derived from it.
 */
#include "components/ClassRegistry.h"

#include <deque>

#include "core/String.h"
#include "core/TextRules.h"

namespace components {
namespace {

bool Same(const core::String& a, const core::String& b) {
  return core::SameName(a.view(), b.view());
}

// Entries are never moved once registered (a deque keeps their addresses),
// since derived classes point at their parents.
std::deque<ClassInfo>& Registry() {
  // Being local to the function, the table is built on the first call, so a registration that runs
  // during static initialisation already finds it constructed.
  static std::deque<ClassInfo> classes;
  return classes;
}

ClassInfo* FindMutable(const core::String& name) {
  for (ClassInfo& info : Registry()) {
    if (Same(info.Name(), name)) return &info;
  }
  return nullptr;
}

}  // namespace

ClassInfo::ClassInfo(core::String name, const ClassInfo* parent, Factory factory)
    : name_(std::move(name)), parent_(parent), factory_(std::move(factory)) {}

// The pointer leads into the entry's own list, so it is good only while that list stays unchanged.
const PropertyInfo* ClassInfo::FindProperty(const core::String& name) const {
  for (const ClassInfo* c = this; c != nullptr; c = c->parent_) {
    for (const PropertyInfo& p : c->properties_) {
      if (Same(p.name, name)) return &p;
    }
  }
  return nullptr;
}

// An empty setter counts as none and the search moves on to the parent; null means no class in the
// chain has one.
const ParentSetter* ClassInfo::FindParentSetter() const {
  for (const ClassInfo* c = this; c != nullptr; c = c->parent_) {
    if (c->parentSetter_) return &c->parentSetter_;
  }
  return nullptr;
}

const FieldAssigner* ClassInfo::FindField(const core::String& name) const {
  for (const ClassInfo* c = this; c != nullptr; c = c->parent_) {
    for (const auto& [fieldName, assign] : c->fields_) {
      if (Same(fieldName, name)) return &assign;
    }
  }
  return nullptr;
}

const MethodBinder* ClassInfo::FindMethod(const core::String& name) const {
  for (const ClassInfo* c = this; c != nullptr; c = c->parent_) {
    for (const auto& [methodName, bind] : c->methods_) {
      if (Same(methodName, name)) return &bind;
    }
  }
  return nullptr;
}

// Replaces a property only within this class; an inherited one of the same name stays in the
// parent's entry, merely hidden.
void ClassInfo::AddProperty(PropertyInfo property) {
  for (PropertyInfo& p : properties_) {
    if (Same(p.name, property.name)) {
      p = std::move(property);
      return;
    }
  }
  properties_.push_back(std::move(property));
}

void ClassInfo::AddField(core::String name, FieldAssigner assign) {
  fields_.emplace_back(std::move(name), std::move(assign));
}

void ClassInfo::AddMethod(core::String name, MethodBinder bind) {
  methods_.emplace_back(std::move(name), std::move(bind));
}

ClassInfo& RegisterClass(const core::String& name, const core::String& parentName,
                         Factory factory) {
  // Looked up before the table is touched, so an unknown parent throws and leaves the
  // registrations as they were.
  const ClassInfo* parent = parentName.empty() ? nullptr : &GetClass(parentName);
  if (ClassInfo* existing = FindMutable(name)) {
    // Re-registration starts the entry afresh; classes derived from it keep
    // pointing at the same entry.
    *existing = ClassInfo(name, parent, std::move(factory));
    return *existing;
  }
  return Registry().emplace_back(name, parent, std::move(factory));
}

const ClassInfo* FindClass(const core::String& name) { return FindMutable(name); }

const ClassInfo& GetClass(const core::String& name) {
  const ClassInfo* info = FindClass(name);
  if (info == nullptr) throw EClassNotFound(core::Format(messages::kClassNotFound, name.c_str()));
  return *info;
}

}  // namespace components
