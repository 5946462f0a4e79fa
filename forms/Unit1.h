#pragma once
// The form unit: TForm1, the program's main window, built from its stored
// layout "TFORM1", with its three event handlers.

#include "components/TComponent.h"
#include "core/String.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "ui/TButton.h"
#include "ui/TDBGrid.h"
#include "ui/TDBNavigator.h"
#include "ui/TForm.h"
#include "ui/TPanel.h"

class TForm1 : public ui::TForm {
 public:
  // Loads the stored layout; throws core::EResNotFound when the program
  // holds no "TFORM1".
  explicit TForm1(components::TComponent* owner);
  const char* ClassName() const override { return "TForm1"; }

  // Published: the layout fills these by name.
  ui::TButton* Button1 = nullptr;
  ui::TButton* Button2 = nullptr;
  data::TClientDataSet* ClientDataSet1 = nullptr;
  data::TDataSource* DataSource1 = nullptr;
  ui::TDBNavigator* DBNavigator1 = nullptr;
  ui::TDBGrid* DBGrid1 = nullptr;
  ui::TPanel* Panel1 = nullptr;

  // Published handlers, bound by name by the layout.
  // Binds ClientDataSet1 to "xxx.cds" in the program's folder.
  void FormShow(components::TComponent* Sender);
  // Reopen without an index, timed.
  void Button1Click(components::TComponent* Sender);
  // Reopen ordered on t1, timed.
  void Button2Click(components::TComponent* Sender);

 private:
  // The command both buttons run: close, set the index field names, open
  // (data::TimedReopen), and show the time the three took in Panel1.
  void ReopenAndShowTime(const core::String& indexFieldNames);
};

extern TForm1* Form1;
