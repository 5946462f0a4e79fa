// Ownership and names, as the dataset and the form rely on them: owned
// components go with their owner, last created first, and references are
// dropped through free notifications.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/TComponent.h"

namespace {

using components::TComponent;
using components::TOperation;

// Kept outside the probes because it is read after they are gone; each test clears it first.
std::vector<std::string> destroyed;

class Probe : public TComponent {
 public:
  Probe(TComponent* owner, const char* name) : TComponent(owner) { SetName(name); }
  // The base part still exists here, so the name can be read.
  ~Probe() override { destroyed.push_back(Name().bytes()); }
  std::vector<std::string> removed;

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    if (operation == TOperation::opRemove) removed.push_back(component->Name().bytes());
    TComponent::Notification(component, operation);
  }
};

TEST(ComponentTest, AnOwnerDestroysWhatItOwnsLastCreatedFirst) {
  destroyed.clear();
  {
    Probe form(nullptr, "Form1");
    new Probe(&form, "DataSource1");
    new Probe(&form, "Grid1");
    EXPECT_EQ(form.ComponentCount(), 2u);
    EXPECT_EQ(form.FindComponent("grid1"), form.Components(1));
    EXPECT_EQ(form.FindComponent("nope"), nullptr);
  }
  // The form comes first because its own destructor body logs before the base destructor frees the
  // children; these then go in reverse order of creation.
  EXPECT_EQ(destroyed, (std::vector<std::string>{"Form1", "Grid1", "DataSource1"}));
}

TEST(ComponentTest, ADestroyedComponentLeavesItsOwnerAndNotifiesItsWatchers) {
  destroyed.clear();
  Probe form(nullptr, "Form1");
  auto* source = new Probe(&form, "DataSource1");
  Probe grid(nullptr, "Grid1");
  // The grid does not own the source, so this registration is what gets it told. The form hears of
  // the removal as owner, without registering.
  grid.FreeNotification(source);
  delete source;
  EXPECT_EQ(form.ComponentCount(), 0u);
  EXPECT_EQ(grid.removed, (std::vector<std::string>{"DataSource1"}));
  EXPECT_EQ(form.removed, (std::vector<std::string>{"DataSource1"}));
}

}  // namespace
