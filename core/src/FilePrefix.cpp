/*
 * Reads up to count leading bytes of a regular file through the current FileIo and reports the
 * size seen at the open beside them; both outputs are written only on success.
 */
#include "core/FilePrefix.h"

#include <fcntl.h>

#include <cerrno>

#include "core/FileIo.h"

namespace core {

bool ReadFilePrefix(const String& path, std::size_t count, Bytes& prefix, std::uint64_t& size) {
  FileIo& io = CurrentFileIo();
  // Non-blocking, so that a FIFO at the path cannot hold up the open.
  const int fd =
      io.Open(ToSystemPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = io.Fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  Bytes bytes(ok ? count : 0);
  std::size_t filled = 0;
  while (ok && filled < bytes.size()) {
    const ssize_t n = io.Read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // End of file is no failure: a file shorter than count gives the bytes it has, while a read
      // error fails the call.
      ok = n == 0;
      break;
    }
    filled += static_cast<std::size_t>(n);
  }
  io.Close(fd);
  if (!ok) return false;
  bytes.resize(filled);
  prefix = std::move(bytes);
  size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

}  // namespace core
