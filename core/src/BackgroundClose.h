#pragma once
// The last close of a file a save has replaced, which frees its blocks and
// cached pages and takes a while for a large file, left to a thread of its
// own so that the caller need not wait for it. Past the I/O seam on purpose:
// it reads and writes nothing.

namespace core {

// Closes `fd` on a thread of its own; here, when no thread can be started.
void CloseInBackground(int fd);

}  // namespace core
