#pragma once
// The engine tests' expectations over the shared C-interface helpers
// (tests/support/EngineApi.h): everything goes through the C table.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EngineApi.h"

namespace enginetest {

using testsupport::Api;
using testsupport::Bytes;
using testsupport::DataPtr;
using testsupport::Double;
using testsupport::FieldDesc;
using testsupport::Int;
using testsupport::Null;

inline DataPtr Create(const std::vector<FieldDesc>& fields) {
  cds_status status = CDS_OK;
  DataPtr data = testsupport::CreateData(fields, &status);
  EXPECT_EQ(status, CDS_OK) << Api().last_error();
  return data;
}

inline std::vector<uint8_t> Save(cds_data* data, cds_packet_form form) {
  std::vector<uint8_t> packet;
  cds_status status = CDS_OK;
  EXPECT_TRUE(testsupport::SavePacket(data, form, &packet, &status)) << Api().last_error();
  return packet;
}

// Loads a packet; on refusal returns null and puts the text in *error.
inline DataPtr Load(const std::vector<uint8_t>& packet, std::string* error = nullptr,
                    cds_status* status_out = nullptr) {
  cds_status status = CDS_OK;
  DataPtr data = testsupport::LoadPacket(packet.data(), packet.size(), &status);
  if (status_out) *status_out = status;
  if (error) *error = status == CDS_OK ? std::string() : testsupport::LastError();
  return data;
}

inline size_t Count(const cds_data* d) {
  size_t n = 0;
  EXPECT_EQ(Api().record_count(d, &n), CDS_OK);
  return n;
}

inline cds_record_id At(const cds_data* d, size_t pos) {
  cds_record_id id = CDS_NO_RECORD;
  EXPECT_EQ(Api().record_at(d, pos, &id), CDS_OK) << Api().last_error();
  return id;
}

inline cds_value Get(const cds_data* d, cds_record_id id, size_t field) {
  cds_value v{};
  EXPECT_EQ(Api().get_value(d, id, field, &v), CDS_OK) << Api().last_error();
  return v;
}

inline cds_record_id Append(cds_data* d, const std::vector<cds_value>& values) {
  cds_record_id id = CDS_NO_RECORD;
  EXPECT_EQ(Api().insert(d, CDS_NO_RECORD, values.data(), values.size(), &id), CDS_OK)
      << Api().last_error();
  return id;
}

// A value in comparable form, for checking tables of records.
inline std::string Show(const cds_value& v) {
  switch (v.kind) {
    case CDS_VK_NULL:
      return "null";
    case CDS_VK_INT:
      return "i" + std::to_string(v.u.i);
    case CDS_VK_DOUBLE: {
      char text[40];
      std::snprintf(text, sizeof text, "d%.17g", v.u.d);
      return text;
    }
    case CDS_VK_BYTES:
      return "b" + std::string(static_cast<const char*>(v.u.bytes.data), v.u.bytes.size);
  }
  return "?";
}

// Every record, in the ordering in force, every field shown.
inline std::vector<std::vector<std::string>> Table(const cds_data* d) {
  size_t fields = 0;
  EXPECT_EQ(Api().field_count(d, &fields), CDS_OK);
  std::vector<std::vector<std::string>> rows;
  for (size_t p = 0; p < Count(d); ++p) {
    std::vector<std::string> row;
    for (size_t f = 0; f < fields; ++f) row.push_back(Show(Get(d, At(d, p), f)));
    rows.push_back(row);
  }
  return rows;
}

inline size_t ChangeCount(const cds_data* d) {
  size_t n = 0;
  EXPECT_EQ(Api().change_count(d, &n), CDS_OK);
  return n;
}

// The parameters in their order, each as "NAME=" and its Show().
inline std::vector<std::string> Params(const cds_data* d) {
  size_t count = 0;
  EXPECT_EQ(Api().param_count(d, &count), CDS_OK);
  std::vector<std::string> params;
  for (size_t p = 0; p < count; ++p) {
    const char* name = nullptr;
    size_t name_size = 0;
    cds_value v;
    EXPECT_EQ(Api().param_at(d, p, &name, &name_size, &v), CDS_OK);
    params.push_back(std::string(name, name_size) + "=" + Show(v));
  }
  return params;
}

}  // namespace enginetest

namespace enginetest {

// One field of every type.
inline std::vector<FieldDesc> AllTypeFields() {
  return {{"s", CDS_FT_STRING, 10}, {"w", CDS_FT_WIDESTRING, 4}, {"i16", CDS_FT_INT16},
          {"i32", CDS_FT_INT32},    {"i64", CDS_FT_INT64},       {"u16", CDS_FT_UINT16},
          {"auto", CDS_FT_AUTOINC}, {"b", CDS_FT_BOOLEAN},       {"f", CDS_FT_FLOAT},
          {"cur", CDS_FT_CURRENCY}, {"d", CDS_FT_DATE},          {"t", CDS_FT_TIME},
          {"dt", CDS_FT_DATETIME},  {"memo", CDS_FT_MEMO},       {"blob", CDS_FT_BLOB}};
}

// Texts that the rows below point into; they live for the whole test run.
inline const std::vector<std::string>& SampleTexts() {
  static const std::vector<std::string> texts = {
      "hello",
      std::string("\x41\x00\x42\x00", 4),          // "AB" in UTF-16LE
      std::string("\xa4\xa4\xa4\xe5", 4),          // Big5 bytes
      std::string("\x3d\xd8\x00\xde\x0a\x00", 6),  // U+1F600 then a line feed
      std::string("memo with <xml> & \"quotes\" and 'apostrophes'"),
      std::string("\x00\x01\xff\x7f", 4),
      "",
      "tab\there",
  };
  return texts;
}

// Three rows that touch every type, nulls and edge values.
inline std::vector<std::vector<cds_value>> AllTypeRows() {
  const auto& t = SampleTexts();
  return {
      {Bytes(t[0]), Bytes(t[1]), Int(-32768), Int(INT32_MIN), Int(INT64_MIN), Int(65535), Null(),
       Int(1), Double(-1.5), Double(12.34), Int(1), Int(0), Double(730120.25), Bytes(t[4]),
       Bytes(t[5])},
      {Bytes(t[2]), Bytes(t[3]), Int(32767), Int(INT32_MAX), Int(INT64_MAX), Int(0), Int(40),
       Int(0), Double(1e300), Double(-0.01), Int(3652059), Int(86399999), Double(1.0), Bytes(t[6]),
       Bytes(t[6])},
      {Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(),
       Null(), Null(), Null(), Bytes(t[7])},
  };
}

inline DataPtr AllTypeData() {
  DataPtr d = Create(AllTypeFields());
  for (const auto& row : AllTypeRows()) Append(d.get(), row);
  return d;
}

// A binary packet with every part present: all types, nulls, params, field
// properties and a log with before-images.
inline std::vector<uint8_t> ValidPacket() {
  DataPtr d = AllTypeData();
  cds_value yes = Int(1);
  const std::string label = "Label";
  cds_value text = Bytes(label);
  EXPECT_EQ(Api().set_param(d.get(), "DISABLE_INSERTS", 15, &yes), CDS_OK);
  EXPECT_EQ(Api().set_field_prop(d.get(), 3, "label", 5, &text), CDS_OK);
  auto rows = AllTypeRows();
  EXPECT_EQ(Api().modify(d.get(), At(d.get(), 0), rows[1].data(), rows[1].size()), CDS_OK);
  EXPECT_EQ(Api().remove(d.get(), At(d.get(), 2)), CDS_OK);
  return Save(d.get(), CDS_FORM_BINARY);
}

}  // namespace enginetest
