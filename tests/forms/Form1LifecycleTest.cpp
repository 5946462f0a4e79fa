// The end of the program: the order in which the form's components go, and
// what that does to the dataset file.

#include <QFile>
#include <QPushButton>
#include <string>
#include <vector>

#include "FormFixture.h"

namespace {

using testing_support::FormFixture;

// Told by each watched component when it is destroyed.
class DestructionWatcher : public components::TComponent {
 public:
  // Without an owner the watcher is not destroyed along with the form, so its list can still be
  // read after EndProgram().
  DestructionWatcher() : components::TComponent(nullptr) {}
  std::vector<std::string> order;

 protected:
  // Only removals count. The name is read during the notification, while the component can still
  // be asked for it; keeping the pointer for later would leave it dangling.
  void Notification(components::TComponent* component, components::TOperation operation) override {
    if (operation == components::TOperation::opRemove) order.push_back(component->Name().bytes());
  }
};

class Form1LifecycleTest : public FormFixture {
 protected:
  QString Path() const { return QString::fromStdString(DataSetPath().bytes()); }
  void PressButton1() {
    static_cast<QPushButton*>(Form1->Button1->Widget())->click();
    ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text.bytes();
    ASSERT_TRUE(Form1->ClientDataSet1->Active());
  }
};

TEST_F(Form1LifecycleTest, ControlsGoFirstLastCreatedFirstThenDataSourceThenDataSet) {
  CreateForm1();
  DestructionWatcher watcher;
  // Each component has to be registered by hand, because the watcher neither owns them nor belongs
  // to the form.
  for (std::size_t i = 0; i < Form1->ComponentCount(); ++i) {
    watcher.FreeNotification(Form1->Components(i));
  }
  EndProgram();
  // Controls go in reverse order of creation, then the other two likewise. DataSource1 therefore
  // goes before ClientDataSet1, the dataset it refers to.
  EXPECT_EQ(watcher.order, (std::vector<std::string>{"Panel1", "DBGrid1", "DBNavigator1", "Button2",
                                                     "Button1", "DataSource1", "ClientDataSet1"}));
}

TEST_F(Form1LifecycleTest, TheEndSavesAnOpenDataSet) {
  WriteDataSet(DataSetPath(), 5);
  CreateForm1();
  Form1->Show();
  PressButton1();
  // With the file gone while the dataset is open, its presence after EndProgram() can only come
  // from the save at the end.
  ASSERT_TRUE(QFile::remove(Path()));
  EndProgram();
  ASSERT_TRUE(QFile::exists(Path()));
  EXPECT_GT(QFile(Path()).size(), 0);
  EXPECT_TRUE(boxes.boxes.empty());
}

// FormShow has given the dataset its file name, but no command opened it, so the end has nothing
// to write and creates no file.
TEST_F(Form1LifecycleTest, TheEndLeavesTheFileAloneWhenTheDataSetIsClosed) {
  CreateForm1();
  Form1->Show();
  EndProgram();
  EXPECT_FALSE(QFile::exists(Path()));
}

TEST_F(Form1LifecycleTest, AFailedSaveAtTheEndIsReportedInTheErrorBox) {
  WriteDataSet(DataSetPath(), 5);
  CreateForm1();
  Form1->Show();
  PressButton1();
  // Made read-only only after the press, since the command itself must succeed and leave the
  // dataset open for the save at the end to fail.
  ASSERT_TRUE(QFile::setPermissions(Path(), QFile::ReadOwner | QFile::ReadGroup));
  EndProgram();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, core::String("Cannot create file ") + DataSetPath() + ".");
  EXPECT_EQ(boxes.boxes[0].caption, core::String("cdstimer"));
  EXPECT_EQ(boxes.boxes[0].icon, ui::TMsgIcon::Stop);
}

}  // namespace
