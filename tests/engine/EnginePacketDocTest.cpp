// The worked example of docs/packet-format.md, built through the engine and
// compared byte for byte with the document's own bytes: its hexadecimal
// dump for the binary form, its listing for the XML form; and its dump in
// the older version, loaded. The document is read at test time, so the
// test follows it when it changes.

#include <fstream>
#include <sstream>

#include "EngineTestUtil.h"

namespace enginetest {
namespace {

std::string DocumentText() {
  std::ifstream in(CDS_PACKET_FORMAT_DOC, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The body of the first fenced block that opens with "```<tag>" after the
// line `heading`; empty when there is none.
std::string FencedBlock(const std::string& doc, const std::string& heading,
                        const std::string& tag) {
  const size_t section = doc.find("\n" + heading + "\n");
  if (section == std::string::npos) return "";
  const std::string open = "\n```" + tag + "\n";
  const size_t start = doc.find(open, section);
  if (start == std::string::npos) return "";
  const size_t body = start + open.size();
  const size_t end = doc.find("\n```", body - 1);
  return end == std::string::npos ? "" : doc.substr(body, end + 1 - body);
}

// Lines of "OFFSET  HH HH ...": the offset (hexadecimal) must be the count
// of bytes before it, so a line left out or repeated is caught.
bool ParseDump(const std::string& dump, std::vector<uint8_t>* bytes, std::string* error) {
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string offset, pair;
    if (!(words >> offset)) continue;
    if (std::stoul(offset, nullptr, 16) != bytes->size()) {
      *error = "line " + offset + " is at byte " + std::to_string(bytes->size());
      return false;
    }
    while (words >> pair) {
      if (pair.size() != 2) {
        *error = "'" + pair + "' on line " + offset + " is not one byte";
        return false;
      }
      bytes->push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
    }
  }
  return !bytes->empty();
}

std::string Dump(const std::vector<uint8_t>& bytes) {
  std::string text;
  char piece[24];
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) {
      std::snprintf(piece, sizeof piece, "%s%04zx ", i == 0 ? "" : "\n", i);
      text += piece;
    }
    std::snprintf(piece, sizeof piece, " %02x", bytes[i]);
    text += piece;
  }
  return text + "\n";
}

// The example's dataset, as the document describes it: two fields, a
// parameter, a field property, two records merged, then one inserted.
DataPtr WorkedExample() {
  DataPtr d = Create({{"t1", CDS_FT_INT32}, {"name", CDS_FT_STRING, 8}});
  const cds_value one = Int(1);
  const std::string label = "Name", ann = "Ann", bo = "Bo";
  const cds_value labelValue = Bytes(label);
  EXPECT_EQ(Api().set_param(d.get(), "DISABLE_EDITS", 13, &one), CDS_OK);
  EXPECT_EQ(Api().set_field_prop(d.get(), 1, "label", 5, &labelValue), CDS_OK);
  Append(d.get(), {Int(7), Bytes(ann)});
  Append(d.get(), {Int(-2), Null()});
  EXPECT_EQ(Api().merge_changes(d.get()), CDS_OK);
  Append(d.get(), {Int(5), Bytes(bo)});
  return d;
}

TEST(EnginePacketDocTest, TheWorkedExampleIsWhatTheEngineWrites) {
  const std::string doc = DocumentText();
  ASSERT_FALSE(doc.empty()) << "cannot read " << CDS_PACKET_FORMAT_DOC;
  std::vector<uint8_t> documented;
  std::string error;
  ASSERT_TRUE(ParseDump(FencedBlock(doc, "### Worked example", "hexdump"), &documented, &error))
      << "the worked example has no readable dump: " << error;
  DataPtr d = WorkedExample();
  const std::vector<uint8_t> binary = Save(d.get(), CDS_FORM_BINARY);
  EXPECT_EQ(Dump(binary), Dump(documented));

  const std::string listing = FencedBlock(doc, "## XML form", "xml");
  ASSERT_FALSE(listing.empty()) << "the XML form has no example";
  const std::vector<uint8_t> xml = Save(d.get(), CDS_FORM_XML);
  EXPECT_EQ(std::string(xml.begin(), xml.end()), listing);
}

// The example as a file of version 1 still loads to the same data, and
// saving it writes the current version's bytes.
TEST(EnginePacketDocTest, TheWorkedExampleInVersionOneLoadsToTheSameData) {
  const std::string doc = DocumentText();
  std::vector<uint8_t> older, current;
  std::string error;
  ASSERT_TRUE(
      ParseDump(FencedBlock(doc, "### The worked example in version 1", "hexdump"), &older, &error))
      << "the version 1 example has no readable dump: " << error;
  ASSERT_TRUE(ParseDump(FencedBlock(doc, "### Worked example", "hexdump"), &current, &error))
      << error;
  DataPtr loaded = Load(older, &error);
  ASSERT_TRUE(loaded) << error;
  DataPtr built = WorkedExample();
  EXPECT_EQ(Table(loaded.get()), Table(built.get()));
  EXPECT_EQ(Params(loaded.get()), Params(built.get()));
  EXPECT_EQ(ChangeCount(loaded.get()), ChangeCount(built.get()));
  EXPECT_EQ(Dump(Save(loaded.get(), CDS_FORM_BINARY)), Dump(current));
  EXPECT_EQ(Save(loaded.get(), CDS_FORM_XML), Save(built.get(), CDS_FORM_XML));
}

}  // namespace
}  // namespace enginetest
