/* A shared library with the engine's entry point that offers no interface
 * version at all, as an engine of another version would. */
#include <stddef.h>
#include <stdint.h>

__attribute__((visibility("default"))) const void* cds_get_api(uint32_t version) {
  (void)version;
  return NULL;
}
