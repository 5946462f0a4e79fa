// The XML form: readable where the text allows, hexadecimal where it does
// not, and damaged or hostile documents refused.
#include "EngineTestUtil.h"

namespace enginetest {
namespace {

// Feeds XML text to the engine's Load and checks either the data that comes out or the error it
// reports. One test goes the other way: it saves a prepared data set and searches the text for the
// spellings expected. The refusal tests run tables of documents, each paired with a fragment of
// the error it must bring, so a document refused for another reason still fails. The last test
// builds its documents in a loop to vary the number of rows.
std::vector<uint8_t> Bytes8(const std::string& s) { return {s.begin(), s.end()}; }

// Leaves datapacket open, so each user appends the rest and, unless the damage is the missing end,
// the closing tag. It declares two fields, an int32 and a string of size 4, so a well-formed row
// after it carries exactly two values.
const char* const kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<datapacket version=\"1\">"
    "<fields><field name=\"t1\" type=\"int32\" size=\"0\" precision=\"0\" flags=\"0\"/>"
    "<field name=\"s\" type=\"string\" size=\"4\" precision=\"0\" flags=\"0\"/></fields>";

TEST(EngineXmlTest, AHandWrittenPacketLoads) {
  const std::string text =
      std::string(kHead) +
      "<params><param name=\"DISABLE_EDITS\" kind=\"int\" value=\"1\"/></params>"
      "<rows records=\"2\"><r><v>5</v><v>ab&amp;</v></r>"
      "<r><v null=\"1\"/><v hex=\"a4a4\"/></r></rows></datapacket>";
  std::string error;
  DataPtr d = Load(Bytes8(text), &error);
  // Stops here on failure, because the lines below use the pointer.
  ASSERT_TRUE(d) << error;
  // Table puts a letter for the kind before each value: 5 reads "i5" and a string starts with "b".
  // So ab&amp; becomes "bab&" once the entity is resolved, and hex a4a4 becomes "b" and two raw
  // bytes. A null is the bare word "null".
  EXPECT_EQ(Table(d.get()),
            (std::vector<std::vector<std::string>>{{"i5", "bab&"}, {"null", "b\xa4\xa4"}}));
  // The document has no log element, so its rows count as original data and not as pending
  // inserts.
  EXPECT_EQ(ChangeCount(d.get()), 0u);
}

TEST(EngineXmlTest, TheWriterSpellsValuesReadably) {
  DataPtr d = AllTypeData();
  auto xml = Save(d.get(), CDS_FORM_XML);
  const std::string text(xml.begin(), xml.end());
  // Each check looks for a fragment anywhere in the text, so the order of elements and the white
  // space between them stay free to change.
  EXPECT_NE(text.find("<v>hello</v>"), std::string::npos);
  EXPECT_NE(text.find("<v>AB</v>"), std::string::npos);              // wide string as UTF-8
  EXPECT_NE(text.find("<v hex=\"a4a4a4e5\"/>"), std::string::npos);  // Big5 bytes
  EXPECT_NE(text.find("&lt;xml&gt; &amp; &quot;quotes&quot;"), std::string::npos);
  EXPECT_NE(text.find("<v>-32768</v>"), std::string::npos);
  EXPECT_NE(text.find("<v>true</v>"), std::string::npos);
  EXPECT_NE(text.find("<change kind=\"insert\" record=\"0\"/>"), std::string::npos);
}

TEST(EngineXmlTest, DamagedAndHostileDocumentsAreRefused) {
  // A std::string, because two character pointers cannot be joined with + in the table below.
  // Several rows declare records="0" yet hold a faulty row: the error expected is the row's own,
  // not the wrong count.
  const std::string head = kHead;
  struct Case {
    std::string text;
    const char* reason;
  } cases[] = {
      {"<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaa\">]><datapacket version=\"1\"/>",
       "document type declarations are not allowed"},
      {"<?xml version=\"1.0\"?><!DOCTYPE datapacket SYSTEM \"file:///etc/passwd\"><datapacket/>",
       "document type declarations are not allowed"},
      {"<?xml version=\"1.0\"?><datapacket version=\"2\"/>", "version 2 is not supported"},
      {"<?xml version=\"1.0\"?><datapacket version=\"1\"></datapacket>", "has no fields"},
      {head + "</datapacket>", "has no rows"},
      {head + "<rows records=\"1\"></rows></datapacket>", "records=\"1\" but there are 0 rows"},
      {head + "<rows records=\"0\"><r><v>1</v></r></rows></datapacket>",
       "row 1 has 1 values for 2 fields"},
      {head + "<rows records=\"0\"><r><v>x</v><v/></r></rows></datapacket>",
       "'x' is not a whole number"},
      {head + "<rows records=\"0\"><r><v>1</v><v>abcde</v></r></rows></datapacket>",
       "longer than its size 4"},
      {head + "<rows records=\"0\"><r><v>1</v><v hex=\"zz\"/></r></rows></datapacket>",
       "not hexadecimal"},
      {head + "<rows records=\"0\"><r><v>9999999999</v><v/></r></rows></datapacket>",
       "out of range"},
      {head + "<rows records=\"1\"><r><v>1</v><v/></r></rows><log><change kind=\"modify\" "
              "record=\"0\" image=\"0\"/></log></datapacket>",
       "attribute image has the bad value"},
      {head + "<rows records=\"0\"><x/></rows></datapacket>", "unexpected element <x>"},
      {head + "<rows records=\"0\"></rows>", "XML line"},
      {"<?xml version=\"1.0\"?><datapacket version=\"1\"><fields><field name=\"a\" type=\"nope\" "
       "size=\"0\" precision=\"0\" flags=\"0\"/></fields></datapacket>",
       "field 1 has unknown type 'nope'"},
      {"<?xml version=\"1.0\"?><datapacket version=\"1\"><fields><field name=\"a\" type=\"int32\" "
       "size=\"0\" precision=\"0\" flags=\"0\"/><field name=\"A\" type=\"int32\" size=\"0\" "
       "precision=\"0\" flags=\"0\"/></fields><rows records=\"0\"/></datapacket>",
       "field 2 repeats the name 'A'"},
      {"<?xml version=\"1.0\"?><datapacket version=\"1\">junk", "XML line"},
      {head + "<params><param name=\"A\" kind=\"int\" value=\"1\"/><param name=\"A\" kind=\"int\" "
              "value=\"2\"/></params><rows records=\"0\"/></datapacket>",
       "the property 'A' is repeated"},
  };
  for (const Case& c : cases) {
    std::string error;
    // Starts as CDS_OK so that a refusal which leaves the status unset is caught by the comparison
    // below.
    cds_status status = CDS_OK;
    EXPECT_FALSE(Load(Bytes8(c.text), &error, &status)) << c.text;
    EXPECT_EQ(status, CDS_CORRUPTION);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(error.rfind("Invalid data packet: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << "\n -> " << error;
  }
}

// The values the binary form refuses as meaningless are refused here too,
// so a document never loads into data that could not be saved and loaded.
TEST(EngineXmlTest, ValuesWithoutMeaningInTheirTypeAreRefused) {
  // Ends inside an open row. Each case supplies both values, the date-time first, and tail closes
  // the rest. The surrogate cases give a valid date-time of 1, so that the second field is the one
  // refused.
  const std::string head =
      "<?xml version=\"1.0\"?><datapacket version=\"1\"><fields>"
      "<field name=\"dt\" type=\"datetime\" size=\"0\" precision=\"0\" flags=\"0\"/>"
      "<field name=\"w\" type=\"widestring\" size=\"4\" precision=\"0\" flags=\"0\"/>"
      "</fields><rows records=\"1\"><r>";
  const std::string tail = "</r></rows></datapacket>";
  struct Case {
    const char* values;
    // Hex holds each code unit low byte first, and messages count units from 1. 00de4100 is DE00,
    // 0041: a low surrogate with no high one before it, so unit 1 is at fault. 41003dd8 ends in a
    // lone D83D, unit 2. 3dd800de is D83D, DE00, a proper pair, and loads.
    const char* reason;  // nullptr: the document loads
  } cases[] = {
      {"<v>8.5e+82</v><v/>", "row 1 field 1: Field 'dt' value: date-time 8.5e+82 is not a day"},
      {"<v>nan</v><v/>", "date-time nan is not a day"},
      {"<v>0</v><v/>", "date-time 0 is not a day"},
      {"<v>1</v><v hex=\"00de4100\"/>",
       "row 1 field 2: Field 'w' value: code unit 1 is an unpaired surrogate"},
      {"<v>1</v><v hex=\"41003dd8\"/>", "code unit 2 is an unpaired surrogate"},
      {"<v>3652059.5</v><v hex=\"3dd800de\"/>", nullptr},
  };
  for (const Case& c : cases) {
    std::string error;
    DataPtr d = Load(Bytes8(head + c.values + tail), &error);
    // The case that must load guards against checks that refuse too much.
    if (c.reason == nullptr) {
      EXPECT_TRUE(d) << c.values << ": " << error;
    } else {
      EXPECT_FALSE(d) << c.values;
      EXPECT_NE(error.find(c.reason), std::string::npos) << c.values << "\n -> " << error;
    }
  }
}

// Fields of the largest declared size, with short, empty and null values:
// every count of such rows loads with its values. (That the memory they
// take follows the text, not the declared sizes, is measured with the heap
// meter in tests/hostile.)
TEST(EngineXmlTest, DeclaredStringSizesAreBackedByTheRows) {
  // At 40 rows the three fields declare 3 * 65535 * 40 = 7,864,200 bytes, while the rows hold one
  // character each.
  for (int rows : {1, 3, 8, 40}) {
    std::string text = "<?xml version=\"1.0\"?><datapacket version=\"1\"><fields>";
    for (const char* name : {"a", "b", "c"}) {
      text += std::string("<field name=\"") + name +
              "\" type=\"string\" size=\"65535\" precision=\"0\" flags=\"0\"/>";
    }
    // The declared count has to equal the rows written below, or the load is refused.
    text += "</fields><rows records=\"" + std::to_string(rows) + "\">";
    for (int i = 0; i < rows; ++i) text += "<r><v>x</v><v/><v null=\"1\"/></r>";
    text += "</rows></datapacket>";
    std::string error;
    DataPtr d = Load(Bytes8(text), &error);
    ASSERT_TRUE(d) << rows << " rows: " << error;
    // Parentheses pick the constructor that repeats one row `rows` times. The empty element must
    // come back as "b", an empty string, and stay distinct from null.
    EXPECT_EQ(Table(d.get()), std::vector<std::vector<std::string>>(
                                  rows, std::vector<std::string>{"bx", "b", "null"}));
  }
}

}  // namespace
}  // namespace enginetest
