/*
 * Fills an existing root component from layout text, creating the objects nested in it. Properties
 * are applied while the tree is walked, but references to other components are queued until every
 * object exists, and Loaded runs only after they are resolved. The root owns every created object,
 * however deeply nested, so after an error part-way those already made remain with it.
 */
#include "components/Reader.h"

#include <vector>

#include "LayoutParser.h"
#include "components/ClassRegistry.h"
#include "components/LayoutErrors.h"

namespace components {
namespace {

// A reference property waiting for every object to exist.
struct PendingReference {
  // Not owned; the root keeps the object alive while the reference waits.
  TComponent* object;
  const PropertyInfo* property;
  core::String objectName;
  core::String targetName;
};

class LayoutReader {
 public:
  LayoutReader(TComponent& root, const ClassInfo& rootClass) : root_(root), rootClass_(rootClass) {}

  void Read(const StoredObject& stored) {
    // Set first, because Find compares against the root's name when children are checked for
    // duplicates.
    root_.SetName(stored.name);
    ApplyProperties(root_, rootClass_, stored);
    for (const StoredObject& child : stored.children) CreateObject(child, root_);
    ResolveReferences();
    // Runs in creation order, each container before its contents, with the root last.
    for (TComponent* object : created_) object->Loaded();
    root_.Loaded();
  }

 private:
  void CreateObject(const StoredObject& stored, TComponent& container) {
    const ClassInfo& info = GetClass(stored.className);
    // A class registered without a factory can serve as a parent or as the root, but not be
    // created here.
    if (!info.Create()) {
      throw EClassNotFound(core::Format(messages::kClassNotFound, stored.className.c_str()));
    }
    // Checked before creation. All objects share the root as owner, so a name must be unique in
    // the whole layout, the root's own name included.
    if (Find(stored.name) != nullptr) {
      throw EReadError(core::Format(messages::kDuplicateName, stored.name.c_str()));
    }
    TComponent* object = info.Create()(&root_);  // owned by the root from here on
    object->SetName(stored.name);
    created_.push_back(object);
    // The container is the enclosing object, unlike the owner: a button inside a panel is placed
    // in the panel but owned by the root. Placing comes before the object's own properties are
    // applied.
    if (const ParentSetter* place = info.FindParentSetter()) {
      (*place)(*object, container);
    }
    // A root class without such a field is no error; a false result from the assigner is.
    if (const FieldAssigner* field = rootClass_.FindField(stored.name)) {
      if (!(*field)(root_, object)) {
        throw EReadError(core::Format(messages::kFieldClassMismatch, stored.name.c_str(),
                                      stored.className.c_str()));
      }
    }
    ApplyProperties(*object, info, stored);
    for (const StoredObject& child : stored.children) CreateObject(child, *object);
  }

  void ApplyProperties(TComponent& object, const ClassInfo& info, const StoredObject& stored) {
    for (const StoredProperty& p : stored.properties) {
      // Looks up the whole dotted path, so "Font.Size" must be registered under exactly that name.
      const PropertyInfo* property = info.FindProperty(p.name);
      if (property == nullptr) {
        Fail(stored.name, p.name, core::Format(messages::kPropertyDoesNotExist, p.name.c_str()));
      }
      switch (property->kind) {
        case PropertyInfo::Kind::kValue:
          try {
            property->value(object, p.value);
          } catch (const EReadError& error) {
            Fail(stored.name, p.name, error.Message());
          }
          break;
        case PropertyInfo::Kind::kReference:
          // The target may appear later in the layout, so only its name is kept. A value that is
          // not an identifier is still refused at once.
          pending_.push_back({&object, property, stored.name, Name(stored.name, p)});
          break;
        case PropertyInfo::Kind::kEvent: {
          const core::String& method = Name(stored.name, p);
          // Handlers are looked up in the root's class and bound to the root, whichever object
          // raises the event, so they need not wait.
          const MethodBinder* bind = rootClass_.FindMethod(method);
          if (bind == nullptr) {
            Fail(stored.name, p.name, core::Format(messages::kMethodNotFound, method.c_str()));
          }
          property->event(object, (*bind)(root_));
          break;
        }
      }
    }
  }

  void ResolveReferences() {
    for (const PendingReference& ref : pending_) {
      TComponent* target = Find(ref.targetName);
      if (target == nullptr) {
        Fail(ref.objectName, ref.property->name,
             core::Format(messages::kComponentNotFound, ref.targetName.c_str()));
      }
      try {
        ref.property->reference(*ref.object, target);
      } catch (const EReadError& error) {
        Fail(ref.objectName, ref.property->name, error.Message());
      }
    }
  }

  TComponent* Find(const core::String& name) const {
    // The root is not in its own list of owned components, so it is tested separately.
    if (core::SameName(name.view(), root_.Name().view())) return &root_;
    return root_.FindComponent(name);
  }

  // The identifier a reference or an event property names.
  const core::String& Name(const core::String& objectName, const StoredProperty& p) const {
    // Checked here so that the error carries the object and property names, which AsIdentifier
    // alone could not supply.
    if (p.value.kind() != PropertyValue::Kind::kIdentifier) {
      Fail(objectName, p.name, messages::kInvalidPropertyValue);
    }
    return p.value.AsIdentifier();
  }

  [[noreturn]] static void Fail(const core::String& objectName, const core::String& property,
                                const core::String& message) {
    throw EReadError(core::Format(messages::kErrorReading, objectName.c_str(), property.c_str(),
                                  message.c_str()));
  }

  TComponent& root_;
  const ClassInfo& rootClass_;
  std::vector<TComponent*> created_;
  std::vector<PendingReference> pending_;
};

}  // namespace

// ClassName() is virtual, so a call from a base class constructor would look up the base's name.
// Parsing and the class check come before any change, so a syntax error or a wrong root class
// leaves the root untouched.
void ReadComponent(TComponent& root, std::string_view layout) {
  StoredObject stored = ParseLayout(layout);
  const ClassInfo& rootClass = GetClass(root.ClassName());
  if (!core::SameName(stored.className.view(), root.ClassName())) {
    throw EReadError(
        core::Format(messages::kWrongRootClass, stored.className.c_str(), root.ClassName()));
  }
  LayoutReader(root, rootClass).Read(stored);
}

}  // namespace components
