/* A shared library with the engine's entry point whose table does not fit
 * this program: another interface version (as another engine's would be),
 * or the right version with a declared size shorter than this program's
 * table. The build makes one library of each from this file. */
#include "cdsengine.h"

static const cds_api kTable = {.version = TABLE_VERSION, .size = TABLE_SIZE};

__attribute__((visibility("default"))) const cds_api* cds_get_api(uint32_t version) {
  (void)version;
  return &kTable;
}
