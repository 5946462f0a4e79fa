/*
 * Holds one hook pointer per thread, so setting it affects only the calling thread.
 */
#include "data/OpenPhases.h"

namespace data {
namespace {

thread_local OpenPhaseHook* t_hook = nullptr;

}  // namespace

void SetOpenPhaseHook(OpenPhaseHook* hook) { t_hook = hook; }
OpenPhaseHook* CurrentOpenPhaseHook() { return t_hook; }

}  // namespace data
