/*
 * Fetches the engine's function table on first use, hands out that same table afterwards and turns
 * its last error into a string.
 */
#include "engine_api.h"

#include <cstdio>
#include <cstdlib>

namespace hostile {

const cds_api& Api() {
  static const cds_api* api = [] {
    const cds_api* table = cds_get_api(CDS_API_VERSION);
    if (table == nullptr || table->version != CDS_API_VERSION) {
      std::fprintf(stderr, "the engine library does not offer interface version %u\n",
                   CDS_API_VERSION);
      std::abort();
    }
    return table;
  }();
  return *api;
}

std::string LastError() {
  const char* text = Api().last_error();
  // Building a std::string from a null pointer is undefined, hence the check.
  return text == nullptr ? std::string() : std::string(text);
}

}  // namespace hostile
