// The field classes: text in, text out, the messages of refused texts,
// alignment, the characters a field accepts while typing, and the stored
// field properties applied at the open.

#include "DataTestSupport.h"
#include "core/FormatSettings.h"
#include "data/Fields.h"

namespace datatest {
namespace {

using data::TFieldType;

// The dataset has no file name, so it lives in memory and its destruction writes no file. Each
// test starts on an appended, unposted record in which every field is still unset.
class FieldsTest : public DataTest {
 protected:
  // One field of each kind, named after its type, in a dataset being
  // inserted into.
  void SetUp() override {
    // Selects the engine library and must come before CreateDataSet, which needs the engine.
    DataTest::SetUp();
    ds = std::make_unique<data::TClientDataSet>(nullptr);
    ds->SetName("ClientDataSet1");
    auto& defs = ds->FieldDefs();
    defs.Add("str", TFieldType::ftString, 5);
    defs.Add("wide", TFieldType::ftWideString, 3);
    defs.Add("qty", TFieldType::ftSmallint);
    defs.Add("int", TFieldType::ftInteger);
    defs.Add("big", TFieldType::ftLargeint);
    defs.Add("word", TFieldType::ftWord);
    defs.Add("auto", TFieldType::ftAutoInc);
    defs.Add("flag", TFieldType::ftBoolean);
    defs.Add("float", TFieldType::ftFloat);
    defs.Add("money", TFieldType::ftCurrency);
    defs.Add("date", TFieldType::ftDate);
    defs.Add("time", TFieldType::ftTime);
    defs.Add("stamp", TFieldType::ftDateTime);
    defs.Add("memo", TFieldType::ftMemo);
    defs.Add("blob", TFieldType::ftBlob);
    ds->CreateDataSet();
    // Fields refuse values outside edit or insert state, so without this SetText would fail for
    // the wrong reason.
    ds->Append();
  }
  // The format settings are shared by the whole process; a changed separator would leak into later
  // tests.
  void TearDown() override { core::DefaultFormatSettings().DecimalSeparator = '.'; }
  std::unique_ptr<data::TClientDataSet> ds;
};

TEST_F(FieldsTest, EachFieldClassMatchesItsType) {
  const std::pair<const char*, const char*> classes[] = {
      {"str", "TStringField"},     {"wide", "TWideStringField"}, {"qty", "TSmallintField"},
      {"int", "TIntegerField"},    {"big", "TLargeintField"},    {"word", "TWordField"},
      {"auto", "TAutoIncField"},   {"flag", "TBooleanField"},    {"float", "TFloatField"},
      {"money", "TCurrencyField"}, {"date", "TDateField"},       {"time", "TTimeField"},
      {"stamp", "TDateTimeField"}, {"memo", "TMemoField"},       {"blob", "TBlobField"}};
  for (const auto& [name, className] : classes) {
    EXPECT_STREQ(ds->FieldByName(name).ClassName(), className) << name;
  }
}

// Text set, then the display text and edit text read back, or the message.
TEST_F(FieldsTest, TextsConvertOrAreRefusedWithTheFieldsOwnMessage) {
  struct Case {
    const char* field;
    // A std::string rather than a C string, because the blob case contains a zero byte.
    std::string text;
    std::string display;  // or the failure, "Class: message"
    std::string edit;
  };
  // Sizes count bytes for "str" and characters for "wide". The text "ab" plus two double-byte
  // characters has 6 bytes; cutting at 5 would split the last one, so 4 remain. In the wide case
  // two such characters and "!" make 3, and "x" is dropped. Numbers fail in two ways: "abc" cannot
  // be parsed, while 70000 parses but leaves the smallint range. Currency rounds just the display,
  // 3.46, and keeps 3.456 for editing.
  const Case cases[] = {
      {"str", "abc", "abc", "abc"},
      {"str", "abcdefg", "abcde", "abcde"},                       // cut to the size
      {"str", "ab\xa4\xa4\xa4\xe5", "ab\xa4\xa4", "ab\xa4\xa4"},  // never inside a character
      {"wide", "\xa4\xa4\xa4\xe5!x", "\xa4\xa4\xa4\xe5!", "\xa4\xa4\xa4\xe5!"},
      {"qty", "70000",
       "EDatabaseError: 70000 is not a valid value for field 'qty'. The allowed range is -32768 "
       "to 32767",
       ""},
      {"qty", "-32768", "-32768", "-32768"},
      {"qty", " +12 ", "12", "12"},
      {"int", "abc", "EConvertError: 'abc' is not a valid integer value", ""},
      {"int", "2147483648",
       "EDatabaseError: 2147483648 is not a valid value for field 'int'. The allowed range is "
       "-2147483648 to 2147483647",
       ""},
      {"int", "1.5", "EConvertError: '1.5' is not a valid integer value", ""},
      {"big", "-9223372036854775808", "-9223372036854775808", "-9223372036854775808"},
      {"word", "-1",
       "EDatabaseError: -1 is not a valid value for field 'word'. The allowed range is 0 to "
       "65535",
       ""},
      {"flag", "t", "True", "True"},
      {"flag", "FALSE", "False", "False"},
      {"flag", "yes", "EConvertError: 'yes' is not a valid boolean value for field 'flag'", ""},
      {"float", "1.5", "1.5", "1.5"},
      {"float", "-2.5E3", "-2500", "-2500"},
      {"float", "1,5", "EConvertError: '1,5' is not a valid floating point value", ""},
      {"float", "nan", "EConvertError: 'nan' is not a valid floating point value", ""},
      {"money", "3.456", "3.46", "3.456"},
      {"date", "2024/2/29", "2024/02/29", "2024/02/29"},
      {"date", "2023-02-29", "EConvertError: '2023-02-29' is not a valid date", ""},
      {"date", "0001.01.01", "0001/01/01", "0001/01/01"},
      {"time", "7:05", "07:05:00", "07:05:00"},
      {"time", "23:59:59.5", "23:59:59.500", "23:59:59.500"},
      {"time", "24:00", "EConvertError: '24:00' is not a valid time", ""},
      {"stamp", "2030/12/31 13:14:15", "2030/12/31 13:14:15", "2030/12/31 13:14:15"},
      {"stamp", "2000/1/1", "2000/01/01 00:00:00", "2000/01/01 00:00:00"},
      {"stamp", "2000/1/1 x", "EConvertError: '2000/1/1 x' is not a valid date and time", ""},
      {"memo", "long text", "(MEMO)", "long text"},
      {"blob", std::string("\0\1", 2), "(BLOB)", std::string("\0\1", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " <- " + c.text);
    data::TField& field = ds->FieldByName(c.field);
    // Empties the field first; otherwise a value left by the previous case would make the null
    // check after a refusal fail.
    field.Clear();
    const std::string failure = Failure([&] { field.SetText(c.text); });
    if (!failure.empty()) {
      // For refused texts the display column holds the expected message, and the edit column is
      // not used.
      EXPECT_EQ(failure, c.display);
      EXPECT_TRUE(field.IsNull());  // a refused text stores nothing
      continue;
    }
    EXPECT_EQ(field.DisplayText().bytes(), c.display);
    EXPECT_EQ(field.Text().bytes(), c.edit);
  }
}

TEST_F(FieldsTest, PostedValuesComeBackFromTheEngineUnchanged) {
  const std::pair<const char*, const char*> values[] = {
      {"str", "abc"},       {"wide", "\xa4\xa4"},
      {"qty", "-5"},        {"big", "123456789012"},
      {"word", "65535"},    {"flag", "True"},
      {"float", "0.1"},     {"date", "2029/07/04"},
      {"time", "12:00:01"}, {"stamp", "2001/02/03 04:05:06"},
      {"memo", "m"}};
  for (const auto& [name, text] : values) ds->FieldByName(name).SetText(text);
  // The post is the point of the test: the values read below have passed through the engine's
  // record, not just the edit buffer.
  ds->Post();
  for (const auto& [name, text] : values) {
    // Uses the edit text, since a memo's display text is a fixed placeholder that would hide its
    // content.
    EXPECT_EQ(ds->FieldByName(name).Text().bytes(), text) << name;
  }
  // No value was set for this field before the post.
  EXPECT_FALSE(ds->FieldByName("auto").IsNull());  // numbered by the engine
  EXPECT_EQ(ds->FieldByName("memo").DisplayText(), core::String("(MEMO)"));
  // The blob was never set, and a null one shows "(Blob)"; with content it shows "(BLOB)", as in
  // the conversion table above.
  EXPECT_EQ(ds->FieldByName("blob").DisplayText(), core::String("(Blob)"));
}

TEST_F(FieldsTest, TheDecimalSeparatorIsTheUsersOne) {
  // The fields already exist at this point, so they must look up the separator when they convert,
  // not when they are created.
  core::DefaultFormatSettings().DecimalSeparator = ',';
  data::TField& field = ds->FieldByName("float");
  field.SetText("1,25");
  EXPECT_EQ(field.DisplayText(), core::String("1,25"));
  // The separator is replaced, not added to: once "," is in force, "." is refused both as text and
  // as a typed character.
  EXPECT_EQ(Failure([&] { field.SetText("1.25"); }),
            "EConvertError: '1.25' is not a valid floating point value");
  EXPECT_TRUE(field.IsValidChar(','));
  EXPECT_FALSE(field.IsValidChar('.'));
}

TEST_F(FieldsTest, TypedSettersConvertAndCheckTheRange) {
  ds->FieldByName("qty").SetAsFloat(2.6);
  // Rounded to the nearest integer; truncation would give 2.
  EXPECT_EQ(ds->FieldByName("qty").AsLargeInt(), 3);
  // Typed setters check the same range as text does: 40000 is above 32767.
  EXPECT_EQ(Failure([&] { ds->FieldByName("qty").SetAsLargeInt(40000); }),
            "EDatabaseError: 40000 is not a valid value for field 'qty'. The allowed range is "
            "-32768 to 32767");
  ds->FieldByName("str").SetAsLargeInt(42);
  EXPECT_EQ(ds->FieldByName("str").AsString(), core::String("42"));
  ds->FieldByName("flag").SetAsBoolean(true);
  EXPECT_TRUE(ds->FieldByName("flag").AsBoolean());
  ds->FieldByName("float").SetAsLargeInt(7);
  EXPECT_DOUBLE_EQ(ds->FieldByName("float").AsFloat(), 7.0);
}

// A memo's text read as a number: decimal digits and "." whatever the
// locale, the blanks around them ignored, and nothing that is not a finite
// number in 64 bits.
TEST_F(FieldsTest, TextReadsAsANumberOnlyWhenTheWholeTextIsOne) {
  // The memo is used because it has no size limit. The "str" field would cut the twenty nines
  // below to "99999", which is a valid number, and the overflow case would test nothing.
  data::TField& str = ds->FieldByName("memo");
  const std::pair<const char*, std::int64_t> integers[] = {{"42", 42}, {" -7 ", -7}, {"+3", 3}};
  for (const auto& [text, value] : integers) {
    str.SetAsString(text);
    EXPECT_EQ(str.AsLargeInt(), value) << text;
  }
  const std::pair<const char*, double> floats[] = {{"1.5", 1.5}, {"-2e3", -2000}, {" 7 ", 7}};
  for (const auto& [text, value] : floats) {
    str.SetAsString(text);
    EXPECT_DOUBLE_EQ(str.AsFloat(), value) << text;
  }
  for (const char* text : {"1x", "0x10", "1.5", "99999999999999999999", "- 1"}) {
    str.SetAsString(text);
    // Storing the text succeeds; the error comes from reading it as a number. "1.5" is not
    // rounded, and twenty nines exceed the 64-bit maximum of about 9.2e18.
    EXPECT_EQ(Failure([&] { str.AsLargeInt(); }),
              "EConvertError: '" + std::string(text) + "' is not a valid integer value")
        << text;
  }
  for (const char* text : {"nan", "inf", "-INF", "1e999", "1,5", "0x1p3", "1.5."}) {
    str.SetAsString(text);
    // 1e999 is well formed but overflows a double, so it is refused like "inf" instead of turning
    // into infinity.
    EXPECT_EQ(Failure([&] { str.AsFloat(); }),
              "EConvertError: '" + std::string(text) + "' is not a valid floating point value")
        << text;
  }
}

TEST_F(FieldsTest, NumbersAlignRightAndAcceptOnlyTheirCharacters) {
  for (const char* name : {"qty", "int", "big", "word", "auto", "float", "money"}) {
    EXPECT_EQ(ds->FieldByName(name).Alignment(), data::TAlignment::taRightJustify) << name;
  }
  for (const char* name : {"str", "wide", "flag", "date", "memo"}) {
    EXPECT_EQ(ds->FieldByName(name).Alignment(), data::TAlignment::taLeftJustify) << name;
  }
  // The filter sees one character without its position, so it cannot judge a whole text; the
  // conversion still has to. It can also be stricter: a blank is refused while typing, although "
  // +12 " converts to 12.
  const data::TField& integer = ds->FieldByName("int");
  for (unsigned char ch : {'0', '9', '+', '-'}) EXPECT_TRUE(integer.IsValidChar(ch)) << ch;
  for (unsigned char ch : {'a', '.', ' ', 'e'}) EXPECT_FALSE(integer.IsValidChar(ch)) << ch;
  const data::TField& real = ds->FieldByName("float");
  for (unsigned char ch : {'.', 'E', 'e', '5'}) EXPECT_TRUE(real.IsValidChar(ch)) << ch;
  EXPECT_FALSE(real.IsValidChar('x'));
  EXPECT_TRUE(ds->FieldByName("str").IsValidChar('x'));
  // Bytes above 0x7f must pass, since a double-byte character arrives in pieces.
  EXPECT_TRUE(ds->FieldByName("str").IsValidChar(0xa4));
}

TEST_F(FieldsTest, DisplayDefaultsAndTheirLayoutAnnouncements) {
  // The dataset is already open and inserting, so attaching alone logs "active" and "editing".
  AttachedLink link(*ds);
  data::TField& str = ds->FieldByName("str");
  EXPECT_EQ(str.DisplayWidth(), 5);
  // Without a label the field name serves as display name.
  EXPECT_EQ(str.DisplayName(), core::String("str"));
  str.SetDisplayLabel("Label");
  EXPECT_EQ(str.DisplayName(), core::String("Label"));
  str.SetVisible(false);
  str.SetDisplayWidth(9);
  str.SetDisplayWidth(9);  // unchanged: not announced
  // One "layout" each for the label, the visibility and the first width; the repeated width adds
  // none.
  EXPECT_EQ(link.events,
            (std::vector<std::string>{"active", "editing", "layout", "layout", "layout"}));
}

// Labels, widths, visibility and read-only marks stored in the file are
// applied to the fields at every open.
TEST_F(FieldsTest, StoredFieldPropertiesAreAppliedAtTheOpen) {
  const core::String file{dir / "props.cds"};
  WriteDefaultPacket(file);
  {
    auto maker = NewDataSet(file);
    maker->Open();
    data::TClientDataSet::ParamValue label;
    label.kind = data::TClientDataSet::ParamValue::kText;
    label.text = "\xa6\x57\xba\xd9";  // a Big5 label
    data::TClientDataSet::ParamValue number;
    number.kind = data::TClientDataSet::ParamValue::kInteger;
    number.integer = 33;
    data::TClientDataSet::ParamValue no;
    no.kind = data::TClientDataSet::ParamValue::kInteger;
    no.integer = 0;
    // Copied from the zero value to keep its integer kind; boolean properties are stored as 0 or
    // 1.
    data::TClientDataSet::ParamValue yes = no;
    yes.integer = 1;
    // Field 0 is t1 and field 1 is name, in the order of the default schema.
    maker->SetFieldProperty(1, "label", label);
    maker->SetFieldProperty(1, "width", number);
    maker->SetFieldProperty(0, "visible", no);
    maker->SetFieldProperty(1, "readonly", yes);
    // The close writes the properties to the file along with the data.
    maker->Close();
  }
  // A second dataset has nothing in memory from the first, so what its fields show must come from
  // the file.
  auto ds2 = NewDataSet(file);
  ds2->Open();
  EXPECT_FALSE(ds2->Fields(0).Visible());
  EXPECT_EQ(ds2->Fields(1).DisplayLabel(), core::String("\xa6\x57\xba\xd9"));
  EXPECT_EQ(ds2->Fields(1).DisplayWidth(), 33);
  EXPECT_TRUE(ds2->Fields(1).ReadOnly());
}

}  // namespace
}  // namespace datatest
