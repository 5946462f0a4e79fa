#include "BackgroundClose.h"

#include <unistd.h>

#include <system_error>
#include <thread>

namespace core {

void CloseInBackground(int fd) {
  try {
    std::thread([fd] { ::close(fd); }).detach();
  } catch (const std::system_error&) {
    ::close(fd);  // no thread to spare: close here
  }
}

}  // namespace core
