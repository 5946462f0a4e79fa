// Form1 as its stored layout builds it: every component, its bounds, links,
// events and tab order; alignment on resizing; rescaling with a font whose
// "0" is not 16 pixels high.

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "FormFixture.h"
#include "ui/TFont.h"

namespace {

using testing_support::FormFixture;

struct Bounds {
  int left, top, width, height;
  bool operator==(const Bounds&) const = default;
};
Bounds BoundsOf(const ui::TControl* c) { return {c->Left(), c->Top(), c->Width(), c->Height()}; }
Bounds WidgetBounds(const ui::TControl* c) {
  const QRect r = c->Widget()->geometry();
  return {r.x(), r.y(), r.width(), r.height()};
}
std::ostream& operator<<(std::ostream& out, const Bounds& b) {
  return out << "(" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ")";
}

const QString kMing = QString::fromUtf8("\xe6\x96\xb0\xe7\xb4\xb0\xe6\x98\x8e\xe9\xab\x94");

class Form1LayoutTest : public FormFixture {};

TEST_F(Form1LayoutTest, CreatesTheSevenComponentsInStoredOrderIntoTheirFields) {
  CreateForm1();
  ASSERT_NE(Form1, nullptr);
  EXPECT_EQ(ui::Application->MainForm(), Form1);
  EXPECT_EQ(Form1->Owner(), ui::Application);
  EXPECT_EQ(Form1->Name(), core::String("Form1"));

  const components::TComponent* fields[] = {
      Form1->Button1, Form1->Button2,        Form1->DBNavigator1, Form1->DBGrid1,
      Form1->Panel1,  Form1->ClientDataSet1, Form1->DataSource1};
  const char* names[] = {"Button1", "Button2",        "DBNavigator1", "DBGrid1",
                         "Panel1",  "ClientDataSet1", "DataSource1"};
  const char* classes[] = {"TButton", "TButton",        "TDBNavigator", "TDBGrid",
                           "TPanel",  "TClientDataSet", "TDataSource"};
  ASSERT_EQ(Form1->ComponentCount(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(Form1->Components(i), fields[i]);
    EXPECT_EQ(fields[i]->Name(), core::String(names[i]));
    EXPECT_STREQ(fields[i]->ClassName(), classes[i]);
    EXPECT_EQ(fields[i]->Owner(), Form1);
  }
  // The five visual ones are placed on the form, in creation order.
  ASSERT_EQ(Form1->ControlCount(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(Form1->Controls(i), fields[i]);
    EXPECT_EQ(Form1->Controls(i)->Parent(), Form1);
    EXPECT_EQ(Form1->Controls(i)->Widget()->window(), Form1->Widget());
    EXPECT_EQ(Form1->Controls(i)->Widget()->objectName(), QString::fromLatin1(names[i]));
  }
}

// What the reader could get wrong on the way from the stored layout to the
// objects, one kind of value at a time; each check is a value of the real
// layout as the form holds it.

// Strings are stored in UTF-8 and reach the objects in code page 950.
TEST_F(Form1LayoutTest, StoredTextsArriveInCodePage950) {
  CreateForm1();
  EXPECT_EQ(Form1->Caption(), core::String("Form1"));
  EXPECT_EQ(Form1->Widget()->windowTitle(), QStringLiteral("Form1"));
  EXPECT_EQ(Form1->Button1->Caption(), core::String("\xa8\x53\xa5\x5b\xaf\xc1\xa4\xde"));
  EXPECT_EQ(Form1->Button2->Caption(), core::String("\xa6\xb3\xa5\x5b\xaf\xc1\xa4\xde"));
  EXPECT_EQ(Form1->Font().Name, core::String("\xb7\x73\xb2\xd3\xa9\xfa\xc5\xe9"));  // 新細明體
  ASSERT_EQ(Form1->ClientDataSet1->IndexDefs().Count(), 1);
  EXPECT_EQ(Form1->ClientDataSet1->IndexDefs().Items(0).Name, core::String("ClientDataSet1Index1"));
  EXPECT_EQ(Form1->ClientDataSet1->IndexDefs().Items(0).Fields, core::String("t1"));
}

// Integers, identifiers of enumerations and colours, booleans and sets,
// nested properties (Font.*, TitleFont.*) and the order of the tab stops.
TEST_F(Form1LayoutTest, StoredValuesReachTheirProperties) {
  CreateForm1();
  EXPECT_EQ(BoundsOf(Form1), (Bounds{119, 45, 618, 501}));
  EXPECT_EQ(BoundsOf(Form1->Button1), (Bounds{176, 382, 75, 33}));
  EXPECT_EQ(WidgetBounds(Form1->Button1), (Bounds{176, 382, 75, 33}));
  EXPECT_EQ(BoundsOf(Form1->Button2), (Bounds{336, 382, 75, 33}));
  EXPECT_EQ(Form1->Color(), ui::clBtnFace);
  EXPECT_EQ(Form1->Font().Color, ui::clWindowText);
  EXPECT_EQ(Form1->Font().Height, -16);
  EXPECT_FALSE(Form1->Font().Bold || Form1->Font().Italic);
  EXPECT_EQ(Form1->DBGrid1->TitleFont().Height, -16);
  EXPECT_EQ(Form1->DBGrid1->TitleFont().Name, Form1->Font().Name);
  EXPECT_EQ(Form1->PixelsPerInch(), 96);
  EXPECT_EQ(Form1->TextHeight(), 16);
  EXPECT_FALSE(Form1->OldCreateOrder());
  EXPECT_TRUE(Form1->ClientDataSet1->StoreDefs());
  EXPECT_EQ(Form1->DBNavigator1->Align(), ui::TAlign::alTop);
  EXPECT_EQ(Form1->DBGrid1->Align(), ui::TAlign::alTop);
  EXPECT_EQ(Form1->Panel1->Align(), ui::TAlign::alBottom);
  const ui::TControl* tabOrder[] = {Form1->Button1, Form1->Button2, Form1->DBNavigator1,
                                    Form1->DBGrid1, Form1->Panel1};
  const bool tabStops[] = {true, true, false, true, false};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(tabOrder[i]->TabOrder(), i);
    EXPECT_EQ(tabOrder[i]->TabStop(), tabStops[i]) << i;
  }
}

// Events bind to the form's handlers by name; references are fixed up once
// the object they name (DataSource1, stored last) exists.
TEST_F(Form1LayoutTest, EventsAndReferencesAreBoundByName) {
  CreateForm1();
  EXPECT_TRUE(Form1->OnShow());
  EXPECT_TRUE(Form1->Button1->OnClick());
  EXPECT_TRUE(Form1->Button2->OnClick());
  EXPECT_EQ(Form1->DBNavigator1->DataSource(), Form1->DataSource1);
  EXPECT_EQ(Form1->DBGrid1->DataSource(), Form1->DataSource1);
  EXPECT_EQ(Form1->DataSource1->DataSet(), Form1->ClientDataSet1);
}

// What the layout does not store keeps the class's default, and the face
// Debian ships stands in for the stored one without rescaling anything.
TEST_F(Form1LayoutTest, WhatIsNotStoredKeepsItsDefault) {
  CreateForm1();
  EXPECT_TRUE(Form1->Panel1->Caption().empty());
  EXPECT_EQ(Form1->Button1->Align(), ui::TAlign::alNone);
  data::TClientDataSet& dataSet = *Form1->ClientDataSet1;
  EXPECT_FALSE(dataSet.Active());
  EXPECT_TRUE(dataSet.FileName().empty());
  EXPECT_TRUE(dataSet.IndexFieldNames().empty());
  EXPECT_EQ(dataSet.FieldDefs().Count(), 0);

  // The substitute's "0" is 16 pixels high, as the layout was made for.
  const QFont font = Form1->Widget()->font();
  EXPECT_EQ(font.pixelSize(), 16);
  EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("AR PL UMing TW"));
  EXPECT_EQ(Form1->MeasuredTextHeight(), 16);
}

TEST_F(Form1LayoutTest, AlignmentIsRedoneOnEveryResize) {
  CreateForm1();
  Form1->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Widget()));
  // The outer frame has the stored place and size; the client area is what
  // the frame leaves (the whole of it without a window manager).
  QWidget* window = Form1->Widget();
  EXPECT_EQ(window->frameGeometry(), QRect(119, 45, 618, 501));
  const int width = window->width();
  const int height = window->height();
  EXPECT_EQ(QSize(width, height), Form1->ClientSize());
  EXPECT_EQ(BoundsOf(Form1->DBNavigator1), (Bounds{0, 0, width, 25}));
  EXPECT_EQ(BoundsOf(Form1->DBGrid1), (Bounds{0, 25, width, 344}));
  EXPECT_EQ(BoundsOf(Form1->Panel1), (Bounds{0, height - 41, width, 41}));
  EXPECT_EQ(WidgetBounds(Form1->Panel1), (Bounds{0, height - 41, width, 41}));

  auto* scroller = window->findChild<QScrollArea*>();
  ASSERT_NE(scroller, nullptr);

  window->resize(800, 600);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form1->Panel1->Top() == 559; }));
  EXPECT_EQ(BoundsOf(Form1->DBNavigator1), (Bounds{0, 0, 800, 25}));
  EXPECT_EQ(BoundsOf(Form1->DBGrid1), (Bounds{0, 25, 800, 344}));
  EXPECT_EQ(BoundsOf(Form1->Panel1), (Bounds{0, 559, 800, 41}));
  EXPECT_EQ(BoundsOf(Form1->Button1), (Bounds{176, 382, 75, 33}));
  EXPECT_EQ(BoundsOf(Form1->Button2), (Bounds{336, 382, 75, 33}));
  EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
  EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
  EXPECT_EQ(Form1->Width(), window->frameGeometry().width()) << "the form follows its frame";

  // Less than the 456 pixels the controls need: a vertical scroll bar, and
  // the panel directly below the buttons.
  window->resize(618, 400);
  ASSERT_TRUE(QTest::qWaitFor([&] { return scroller->verticalScrollBar()->isVisible(); }));
  EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
  EXPECT_EQ(BoundsOf(Form1->Panel1).top, 415);
  EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 456 - 400);

  // Narrower than Button2's right edge (411) as well: both bars.
  window->resize(300, 300);
  ASSERT_TRUE(QTest::qWaitFor([&] { return scroller->horizontalScrollBar()->isVisible(); }));
  EXPECT_TRUE(scroller->verticalScrollBar()->isVisible());
  EXPECT_EQ(BoundsOf(Form1->DBGrid1).width, 411);
  EXPECT_EQ(BoundsOf(Form1->Button2), (Bounds{336, 382, 75, 33}));
}

// A substitute face whose "0" is taller than 16 pixels scales the five
// controls by that height / 16; the form keeps its own place and size.
TEST_F(Form1LayoutTest, ASubstituteFontOfAnotherHeightRescalesTheControls) {
  ui::TFont().ToQFont();  // the program's own substitution is in place
  const QStringList ownSubstitutes = QFont::substitutes(kMing);
  QFont::removeSubstitutions(kMing);
  QFont::insertSubstitution(kMing, QStringLiteral("DejaVu Sans"));
  QFont probe(kMing);
  probe.setPixelSize(16);
  const int measured = QFontMetrics(probe).height();
  ASSERT_NE(measured, 16) << "the test needs a face whose \"0\" is not 16 pixels high";

  CreateForm1();
  QFont::removeSubstitutions(kMing);
  QFont::insertSubstitutions(kMing, ownSubstitutes);

  EXPECT_EQ(Form1->MeasuredTextHeight(), measured);
  auto scaled = [measured](int v) { return (v * measured + 8) / 16; };
  EXPECT_EQ(BoundsOf(Form1->Button1), (Bounds{scaled(176), scaled(382), scaled(251) - scaled(176),
                                              scaled(415) - scaled(382)}));
  EXPECT_EQ(BoundsOf(Form1->Button2), (Bounds{scaled(336), scaled(382), scaled(411) - scaled(336),
                                              scaled(415) - scaled(382)}));
  EXPECT_EQ(Form1->DBNavigator1->Height(), scaled(25));
  EXPECT_EQ(Form1->DBGrid1->Height(), scaled(369) - scaled(25));
  EXPECT_EQ(Form1->Panel1->Height(), scaled(474) - scaled(433));
  EXPECT_EQ(BoundsOf(Form1), (Bounds{119, 45, 618, 501}));
  EXPECT_EQ(Form1->Widget()->font().pixelSize(), 16);
}

}  // namespace
