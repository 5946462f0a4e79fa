/*
 * Builds the main form from its stored layout and times how long its data set takes to reopen. The
 * constructor registers the component classes and this form's members by name, then reads the
 * layout that refers to them. Showing the form gives the data set its file; each button then
 * reopens it through one shared routine, differing only in the index field names passed, and the
 * panel shows the elapsed seconds.
 */
#include "Unit1.h"

#include <mutex>

#include "components/ClassRegistry.h"
#include "core/AppPath.h"
#include "core/FormatSettings.h"
#include "core/TickCount.h"
#include "data/TimedReopen.h"
#include "ui/Registration.h"

TForm1* Form1 = nullptr;

namespace {

// "開啟時間：" and "秒" in code page 950.
const core::String kOpenTimePrefix("\xb6\x7d\xb1\xd2\xae\xc9\xb6\xa1\xa1\x47");
const core::String kOpenTimeSuffix("\xac\xed");
const core::String kDataSetFileName("xxx.cds");
const core::String kIndexOnT1("t1");

void RegisterTForm1() {
  static std::once_flag once;
  // The flag is static, so constructing a second form does not register the class again.
  std::call_once(once, [] {
    components::ClassRegistration<TForm1>("TForm1", "TForm")
        .Field("Button1", &TForm1::Button1)
        .Field("Button2", &TForm1::Button2)
        .Field("ClientDataSet1", &TForm1::ClientDataSet1)
        .Field("DataSource1", &TForm1::DataSource1)
        .Field("DBNavigator1", &TForm1::DBNavigator1)
        .Field("DBGrid1", &TForm1::DBGrid1)
        .Field("Panel1", &TForm1::Panel1)
        .Method("FormShow", &TForm1::FormShow)
        .Method("Button1Click", &TForm1::Button1Click)
        .Method("Button2Click", &TForm1::Button2Click);
  });
}

}  // namespace

TForm1::TForm1(components::TComponent* owner) : ui::TForm(owner) {
  ui::RegisterComponentClasses();
  RegisterTForm1();
  // Must come last: the layout finds fields and handlers by the names registered above, and until
  // it is read the component pointers are null.
  ReadStoredLayout();
}

void TForm1::FormShow(components::TComponent* /*Sender*/) {
  ClientDataSet1->SetFileName(core::ExtractFilePath(core::ApplicationFileName()) +
                              kDataSetFileName);
}

void TForm1::Button1Click(components::TComponent* /*Sender*/) { ReopenAndShowTime(core::String()); }

void TForm1::Button2Click(components::TComponent* /*Sender*/) { ReopenAndShowTime(kIndexOnT1); }

void TForm1::ReopenAndShowTime(const core::String& indexFieldNames) {
  const data::ReopenTimes times = data::TimedReopen(*ClientDataSet1, indexFieldNames);
  // The measured interval ended with the open: the text and the caption are
  // not in it.
  const long double seconds =
      core::ElapsedSeconds(core::ElapsedMilliseconds(times.startTick, times.endTick));
  const core::String secondsText = core::FloatToStr(seconds);
  std::string joined;
  // Sized for all three parts: 10 prefix bytes, 2 suffix bytes and, for "0.25", 4 between them
  // make 16.
  joined.reserve(kOpenTimePrefix.size() + secondsText.size() + kOpenTimeSuffix.size());
  joined.append(kOpenTimePrefix.bytes())
      .append(secondsText.bytes())
      .append(kOpenTimeSuffix.bytes());
  const core::String openTimeText(std::move(joined));
  Panel1->SetCaption(openTimeText);
  // Gets the bare number, without the caption's prefix and unit.
  Panel1->SayOpenTime(secondsText);
}
