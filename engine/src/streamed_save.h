#pragma once
// A close's two serializations in one step: the packet for the file, whose
// bytes go to the writer as they are made, and the binary packet the caller
// keeps, made beside it on another core.

#include "buffer.h"
#include "cdsengine.h"
#include "dataset.h"
#include "status.h"

namespace engine {

// Hands `data` in `form` to `write`, in order and in pieces of about a MiB,
// always on the calling thread, and serializes it in the binary form into
// `kept`. `threads` (at least 1) says how many threads may share the work:
// with 1, and for the XML form, the steps run one after the other (the
// file's packet made whole, written and let go, then the kept packet in its
// memory); with 2 the binary file's packet is made as it is written and the
// kept packet beside; with 3 or more the file's packet is made on a thread
// of its own too, and the calling thread only writes. Every thread has
// ended on return. The bytes are the same for any number of threads. A
// write that fails stops the writing (what is being made beside is still
// made, and discarded): Unsupported, `kept` then undefined.
Status SaveStreamed(const Dataset& data, cds_packet_form form, cds_write_fn write, void* context,
                    Buffer* kept, unsigned threads);

}  // namespace engine
