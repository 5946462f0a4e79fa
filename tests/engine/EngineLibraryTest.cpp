// The built library, opened at run time as the data layer opens it: it
// offers exactly one entry point, which serves interface version 1.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "cdsengine.h"

namespace {

TEST(EngineLibraryTest, OpensAndServesItsTable) {
  void* library = dlopen(CDS_ENGINE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto get_api = reinterpret_cast<cds_get_api_fn>(dlsym(library, CDS_ENTRY_POINT_NAME));
  ASSERT_NE(get_api, nullptr);
  EXPECT_EQ(get_api(CDS_API_VERSION + 1), nullptr);
  const cds_api* api = get_api(CDS_API_VERSION);
  ASSERT_NE(api, nullptr);
  EXPECT_EQ(api->version, CDS_API_VERSION);
  EXPECT_GE(api->size, sizeof(cds_api));

  const std::string name = "t1";
  cds_field_info field{name.data(), name.size(), CDS_FT_INT32, 0, 0, 0};
  cds_data* data = nullptr;
  cds_status status = CDS_CORRUPTION;
  ASSERT_EQ(api->create_data(&field, 1, &data, &status), CDS_CREATE_OK);
  ASSERT_EQ(status, CDS_OK);
  uint8_t* packet = nullptr;
  size_t size = 0;
  ASSERT_EQ(api->save(data, CDS_FORM_BINARY, &packet, &size), CDS_OK);
  api->release_data(data);
  ASSERT_EQ(api->load(packet, size, &data, &status), CDS_CREATE_OK);
  EXPECT_EQ(status, CDS_OK);
  api->release_packet(packet);
  api->release_data(data);

  // Nothing of the engine's inside is reachable by name.
  EXPECT_EQ(dlsym(library, "_ZN6engine6Crc32cEjPKvm"), nullptr);
  dlclose(library);
}

}  // namespace
