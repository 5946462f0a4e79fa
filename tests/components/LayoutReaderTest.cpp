// The generic reader on a small family of test classes: creation order,
// names, parents, published fields, properties in stored order, events
// bound by method name, references fixed up after every object exists,
// Loaded, and the messages of a layout that does not fit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/ClassRegistry.h"
#include "components/LayoutErrors.h"
#include "components/Reader.h"

namespace components {
namespace {

// Reads small layout texts into a TRootForm with ReadComponent and checks the objects, links and
// messages that come out. RegisterTestClasses tells the registry how each test class is filled;
// most of its setters and the Loaded overrides append to this shared vector, so comparing it once
// proves the order of the whole read. The fixture registers the classes and empties the journal
// before each test, and both must happen before ReadComponent runs. The error cases put a faulty
// body inside a root object and compare the full message.
std::vector<std::string> journal;  // what the objects were told, in order

class TBox : public TComponent {
 public:
  using TComponent::TComponent;
  const char* ClassName() const override { return "TBox"; }
  void Loaded() override { journal.push_back("Loaded " + Name().bytes()); }
  // Set through the Peer reference, which accepts any TComponent, so it can point at the root as
  // well. It does not own its target.
  TComponent* peer = nullptr;
};

class TItem : public TComponent {
 public:
  using TComponent::TComponent;
  const char* ClassName() const override { return "TItem"; }
  void Loaded() override { journal.push_back("Loaded " + Name().bytes()); }
  // The object this item is stored in, which is not its owner: Item2 has Box1 as parent but
  // belongs to the root.
  TComponent* parent = nullptr;
  TItem* link = nullptr;
  // Empty until a layout names a method of the root for OnPoke.
  TNotifyEvent onPoke;
  core::String caption;
};

class TRootForm : public TComponent {
 public:
  using TComponent::TComponent;
  const char* ClassName() const override { return "TRootForm"; }
  void Loaded() override { journal.push_back("Loaded " + Name().bytes()); }
  void Poked(TComponent* sender) { journal.push_back("Poked by " + sender->Name().bytes()); }
  // These three are filled when an object of the same name is created, and stay null otherwise.
  // They are plain pointers; the objects belong to the root as its components.
  TItem* Item1 = nullptr;
  TItem* Item2 = nullptr;
  TBox* Box1 = nullptr;
};

// Runs before each test, so in a run of several tests the registry has to take the same class
// names again.
void RegisterTestClasses() {
  ClassRegistration<TComponent>("TComponent", "");
  ClassRegistration<TBox>("TBox", "TComponent")
      .Property(
          "Size",
          [](TBox& b, const PropertyValue& v) {
            // AsInteger gets the allowed range, so Size = 101 throws before anything is written to
            // the journal, and the reader reports it as an error in Box1.Size.
            journal.push_back(b.Name().bytes() + ".Size=" + std::to_string(v.AsInteger(0, 100)));
          })
      .Reference<TComponent>("Peer", [](TBox& b, TComponent* target) { b.peer = target; });
  ClassRegistration<TItem>("TItem", "TComponent")
      .Parented([](TItem& i, TComponent& parent) { i.parent = &parent; })
      .Property("Caption",
                [](TItem& i, const PropertyValue& v) {
                  // The value is converted first: Caption = 3 throws here and leaves no journal
                  // entry.
                  i.caption = v.AsString();
                  journal.push_back(i.Name().bytes() + ".Caption");
                })
      .Property("Kind",
                [](TItem& i, const PropertyValue& v) {
                  enum class Kind { kSmall, kLarge };
                  // The list holds the identifiers the property accepts. One that is not in it,
                  // such as kHuge, is an invalid property value.
                  Kind k = v.AsEnum<Kind>({{"kSmall", Kind::kSmall}, {"kLarge", Kind::kLarge}});
                  journal.push_back(i.Name().bytes() + ".Kind=" + (k == Kind::kLarge ? "L" : "S"));
                })
      .Property(
          "Font.Height",
          [](TItem& i, const PropertyValue& v) {
            journal.push_back(i.Name().bytes() + ".Font.Height=" + std::to_string(v.AsInteger()));
          })
      .Reference<TItem>("Link",
                        [](TItem& i, TItem* target) {
                          // Called only after the whole tree has been created, which is why the
                          // journal has Item1.Link after Box1.Size.
                          i.link = target;
                          journal.push_back(i.Name().bytes() + ".Link");
                        })
      .Event("OnPoke", [](TItem& i, TNotifyEvent e) { i.onPoke = std::move(e); });
  // Field ties an object name to a member pointer, and Method makes Poked available to events: a
  // layout's "OnPoke = Poked" is looked up among the methods registered for the root.
  ClassRegistration<TRootForm>("TRootForm", "TComponent")
      .Property("Size",
                [](TRootForm&, const PropertyValue& v) {
                  journal.push_back("root.Size=" + std::to_string(v.AsInteger()));
                })
      .Field("Item1", &TRootForm::Item1)
      .Field("Item2", &TRootForm::Item2)
      .Field("Box1", &TRootForm::Box1)
      .Method("Poked", &TRootForm::Poked);
}

class LayoutReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestClasses();
    // The journal outlives each test, so entries left by an earlier one would break the comparison
    // of the whole vector.
    journal.clear();
  }
};

// The references go in every direction: Item1 names Item2, which comes later and deeper in the
// tree, Item2 names Item1 back, and Peer names the root itself. Stray1 has no matching field in
// TRootForm.
constexpr const char* kLayout =
    "object Root1: TRootForm\n"
    "  Size = 7\n"
    "  object Item1: TItem\n"
    "    Link = Item2\n"  // stored before Item2 exists
    "    Caption = 'one'\n"
    "    OnPoke = Poked\n"
    "    Kind = kLarge\n"
    "    Font.Height = -16\n"
    "  end\n"
    "  object Box1: TBox\n"
    "    Size = 3\n"
    "    Peer = Root1\n"
    "    object Item2: TItem\n"
    "      Link = Item1\n"
    "    end\n"
    "  end\n"
    "  object Stray1: TBox\n"
    "  end\n"
    "end\n";

TEST_F(LayoutReaderTest, BuildsTheStoredTreeInStoredOrder) {
  // The root exists before the read and has no owner; ReadComponent fills it and creates only the
  // objects below it.
  TRootForm root(nullptr);
  ReadComponent(root, kLayout);

  EXPECT_EQ(root.Name(), core::String("Root1"));
  // The list is flat and follows the text: Item2 is nested in Box1 yet counts as the root's third
  // component, ahead of Stray1.
  ASSERT_EQ(root.ComponentCount(), 4u);
  const char* names[] = {"Item1", "Box1", "Item2", "Stray1"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(root.Components(i)->Name(), core::String(names[i]));
    EXPECT_EQ(root.Components(i)->Owner(), &root);
  }
  // Published fields are filled by name; an object without a field is
  // still created and owned.
  ASSERT_NE(root.Item1, nullptr);
  ASSERT_NE(root.Item2, nullptr);
  EXPECT_EQ(root.Box1, root.Components(1));
  EXPECT_EQ(root.Item1->caption, core::String("one"));
  // Parents: the object each is stored in.
  EXPECT_EQ(root.Item1->parent, &root);
  EXPECT_EQ(root.Item2->parent, root.Box1);
  // References resolve once every object exists, the root included.
  EXPECT_EQ(root.Item1->link, root.Item2);
  EXPECT_EQ(root.Item2->link, root.Item1);
  EXPECT_EQ(root.Box1->peer, &root);

  // Three phases show here. Plain properties are set in stored order while the tree is built, then
  // references are resolved, then Loaded runs in creation order with the root last. Item1.Link
  // therefore comes after Box1.Size although Link is Item1's first line. Setting Peer writes no
  // entry.
  EXPECT_EQ(journal, (std::vector<std::string>{"root.Size=7", "Item1.Caption", "Item1.Kind=L",
                                               "Item1.Font.Height=-16", "Box1.Size=3", "Item1.Link",
                                               "Item2.Link", "Loaded Item1", "Loaded Box1",
                                               "Loaded Item2", "Loaded Stray1", "Loaded Root1"}));

  // The event calls the root's method with the sender.
  ASSERT_TRUE(root.Item1->onPoke);
  // The argument arrives in Poked as the sender, so the entry carries Item1's name and not the
  // root's.
  root.Item1->onPoke(root.Item1);
  EXPECT_EQ(journal.back(), "Poked by Item1");
}

// The name becomes the last part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
struct BadLayout {
  const char* name;
  std::string body;  // objects inside the root
  const char* message;
};

// Deriving from LayoutReaderTest brings in its SetUp, so every case starts with registered classes
// and an empty journal.
class LayoutReaderErrorsTest : public LayoutReaderTest,
                               public ::testing::WithParamInterface<BadLayout> {};

TEST_P(LayoutReaderErrorsTest, SayWhichObjectAndPropertyIsAtFault) {
  TRootForm root(nullptr);
  // The body must end in a newline, or the closing "end" would run into its last line.
  const std::string text = "object Root1: TRootForm\n" + GetParam().body + "end\n";
  try {
    ReadComponent(root, text);
    FAIL() << "no error";
  } catch (const core::Exception& error) {
    // The catch takes the base class so that one test body serves every case, whatever class of
    // error it raises; only the message is compared.
    EXPECT_EQ(error.Message(), core::String(GetParam().message));
  }
}

// Faults in a property carry the prefix "Error reading Item1.Width: " with object and property,
// while an unknown class, a duplicate name or an unfit field concerns the whole object and has
// none. In ReferenceOfWrongClass the target exists but is a TBox where Link wants a TItem, so the
// message is about the value and not about a missing component.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutReaderErrorsTest,
    ::testing::Values(BadLayout{"UnknownClass", "object X1: TNothing\nend\n",
                                "Class TNothing not found"},
                      BadLayout{"UnknownProperty", "object Item1: TItem\n Width = 3\nend\n",
                                "Error reading Item1.Width: Property Width does not exist"},
                      BadLayout{"WrongKind", "object Item1: TItem\n Caption = 3\nend\n",
                                "Error reading Item1.Caption: Invalid property value"},
                      BadLayout{"OutOfRange", "object Box1: TBox\n Size = 101\nend\n",
                                "Error reading Box1.Size: Invalid property value"},
                      BadLayout{"UnknownIdentifier", "object Item1: TItem\n Kind = kHuge\nend\n",
                                "Error reading Item1.Kind: Invalid property value"},
                      BadLayout{"MissingMethod", "object Item1: TItem\n OnPoke = Nudged\nend\n",
                                "Error reading Item1.OnPoke: Method Nudged not found"},
                      BadLayout{"MissingComponent", "object Item1: TItem\n Link = Item9\nend\n",
                                "Error reading Item1.Link: Component Item9 not found"},
                      BadLayout{"ReferenceOfWrongClass",
                                "object Item1: TItem\n Link = Box1\nend\nobject Box1: TBox\nend\n",
                                "Error reading Item1.Link: Invalid property value"},
                      BadLayout{"DuplicateName", "object Box1: TBox\nend\nobject Box1: TBox\nend\n",
                                "A component named Box1 already exists"},
                      BadLayout{"FieldOfOtherClass", "object Item1: TBox\nend\n",
                                "Field Item1 cannot hold a TBox"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutReaderTest, RefusesALayoutOfAnotherRootClass) {
  TRootForm root(nullptr);
  try {
    // The class in the text is compared with that of the object passed in, and a mismatch is an
    // EReadError naming both.
    ReadComponent(root, "object Other1: TBox\nend\n");
    FAIL() << "no error";
  } catch (const EReadError& error) {
    EXPECT_EQ(error.Message(), core::String("Layout of TBox cannot be read into a TRootForm"));
  }
}

TEST_F(LayoutReaderTest, ObjectsCreatedBeforeAFailureStayOwnedByTheRoot) {
  // Held by pointer so that the test can destroy the root at a chosen moment.
  auto root = std::make_unique<TRootForm>(nullptr);
  EXPECT_THROW(ReadComponent(*root,
                             "object Root1: TRootForm\n object Box1: TBox\n end\n"
                             " object X: TNothing\n end\nend\n"),
               EClassNotFound);
  // Box1 was created before the unknown class was met, and the failed read does not take it back.
  EXPECT_EQ(root->ComponentCount(), 1u);
  root.reset();  // destroys Box1 with it (the sanitizer checks for a leak)
}

}  // namespace
}  // namespace components
