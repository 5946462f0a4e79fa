// Checks a library file's ELF header and segment table against its size
// before the system loader maps it (see LibraryFileCheck.h for why).
//
// The check and the loader's own open are two opens of the same path: a
// file replaced or cut short in between still reaches the loader. That is
// the usual limit of looking before loading; the check guards against a
// damaged file lying in place, not against one changing under us.

#include "LibraryFileCheck.h"

#include <dlfcn.h>
#include <elf.h>
#include <endian.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace data {

namespace {

using Header = ElfW(Ehdr);
using SegmentEntry = ElfW(Phdr);

// What a library must share with this program to be loadable into it.
struct Identity {
  unsigned char elfClass;
  unsigned char byteOrder;
  ElfW(Half) machine;  // 0: not known, left to the loader
};

// Read from the ELF header this code was loaded from, once; built from the
// compiler's view of the target when that header cannot be found.
const Identity& OwnIdentity() {
  static const Identity identity = [] {
    Identity own{sizeof(void*) == 8 ? static_cast<unsigned char>(ELFCLASS64)
                                    : static_cast<unsigned char>(ELFCLASS32),
                 __BYTE_ORDER == __LITTLE_ENDIAN ? static_cast<unsigned char>(ELFDATA2LSB)
                                                 : static_cast<unsigned char>(ELFDATA2MSB),
                 0};
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&OwnIdentity), &info) != 0 && info.dli_fbase != nullptr) {
      const auto* header = static_cast<const Header*>(info.dli_fbase);
      if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0) {
        own = {header->e_ident[EI_CLASS], header->e_ident[EI_DATA], header->e_machine};
      }
    }
    return own;
  }();
  return identity;
}

// Closes the descriptor on every way out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads exactly `size` bytes at `offset`; false on an error or a short file.
bool ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    const ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

// True when [offset, offset + length) lies within a file of `fileSize`
// bytes, without overflow.
bool WithinFile(std::uint64_t offset, std::uint64_t length, std::uint64_t fileSize) {
  return offset <= fileSize && length <= fileSize - offset;
}

bool HeaderFitsThisProgram(const Header& header, std::uint64_t fileSize) {
  const Identity& own = OwnIdentity();
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return false;
  if (header.e_ident[EI_CLASS] != own.elfClass || header.e_ident[EI_DATA] != own.byteOrder ||
      header.e_ident[EI_VERSION] != EV_CURRENT) {
    return false;
  }
  if (own.machine != 0 && header.e_machine != own.machine) return false;
  if (header.e_type != ET_DYN) return false;
  // PN_XNUM would move the real count elsewhere; no shared object needs it.
  if (header.e_phentsize != sizeof(SegmentEntry) || header.e_phnum == 0 ||
      header.e_phnum >= PN_XNUM) {
    return false;
  }
  return WithinFile(header.e_phoff, static_cast<std::uint64_t>(header.e_phnum) * header.e_phentsize,
                    fileSize);
}

}  // namespace

bool LibraryFileLooksWhole(const std::string& path) {
  // Non-blocking, so a pipe or device in the library's place is not waited
  // on; it makes no difference to reading a regular file.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) return false;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return false;
  const auto fileSize = static_cast<std::uint64_t>(info.st_size);

  Header header{};
  if (!ReadAt(file.get(), &header, sizeof header, 0)) return false;
  if (!HeaderFitsThisProgram(header, fileSize)) return false;

  std::vector<SegmentEntry> segments(header.e_phnum);
  if (!ReadAt(file.get(), segments.data(), segments.size() * sizeof(SegmentEntry),
              header.e_phoff)) {
    return false;
  }
  bool anyLoadable = false;
  for (const SegmentEntry& segment : segments) {
    if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) continue;
    if (!WithinFile(segment.p_offset, segment.p_filesz, fileSize)) return false;
    anyLoadable = anyLoadable || segment.p_type == PT_LOAD;
  }
  return anyLoadable;
}

}  // namespace data
