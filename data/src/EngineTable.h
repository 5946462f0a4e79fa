#pragma once
// The data layer's side of the engine library: the loaded function table,
// the creation-thread rule and the turning of engine failures into
// exceptions. Only the data layer includes this (and cdsengine.h).

#include "cdsengine.h"

namespace data::engine {

// Loads the library if it is not loaded yet (once per process, under a
// process-wide lock) and returns its table. The library is taken from the
// executable's folder only, by its absolute path; throws core::Exception
// "Error loading MIDAS.DLL" when that file is no usable library. Nothing of
// the failure is remembered, so the next call tries again.
const cds_api& RequireApi();

// The table of the loaded library; REQUIRES: RequireApi() succeeded.
const cds_api& Api();

// Throws EOleSysError "OLE error 800401f0" when engine objects may not be
// created on the calling thread (see InitializeEngineThread).
void CheckCreationThread();

// Throws EOleSysError for a failed creation status: the system's text for
// 0x8007xxxx codes (an errno in the low 16 bits), "OLE error %.8x" for
// others. Does nothing for CDS_CREATE_OK.
void CheckCreateStatus(cds_create_status status);

// Throws EDBClient with the engine's last error text. REQUIRES: status is
// not CDS_OK.
[[noreturn]] void ThrowEngineError(cds_status status);

inline void Check(cds_status status) {
  if (status != CDS_OK) ThrowEngineError(status);
}

}  // namespace data::engine
