// Opening the engine library at run time: the file beside the executable,
// by its absolute path, and nothing else. A search by name would let the
// system loader take a library of the same name from LD_LIBRARY_PATH or
// from a folder of the program's run path, unchecked. One load per process,
// kept until UnloadEngineLibrary; a failed attempt leaves nothing behind.

#include "EngineTable.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "DataMessages.h"
#include "LibraryFileCheck.h"
#include "core/AppPath.h"
#include "core/Exceptions.h"
#include "data/EngineLibrary.h"

namespace data {

namespace {

constexpr const char* kLibraryFileName = "libcdsengine.so";
// The status the system gives for creating an object on a thread that was
// not prepared for it.
constexpr std::uint32_t kNotInitialized = 0x800401F0u;

std::mutex loadMutex;
void* libraryHandle = nullptr;  // guarded by loadMutex
std::atomic<const cds_api*> loadedApi{nullptr};
std::string pathOverride;  // guarded by loadMutex

// Which thread may create engine objects. Until InitializeEngineThread is
// called, the first thread that creates one is adopted, so tools that never
// run the application object still work on their one thread.
enum class ThreadRule { kAdoptFirst, kRecorded, kUninitialized };
std::mutex threadMutex;
ThreadRule threadRule = ThreadRule::kAdoptFirst;  // guarded by threadMutex
std::thread::id engineThread;                     // guarded by threadMutex

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// `path` made absolute against the current directory (only a relative
// override can need it), so what is checked and what is loaded are named
// alike whatever the loader would search for a relative name.
std::string Absolute(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  std::string folder(PATH_MAX, '\0');
  if (::getcwd(folder.data(), folder.size()) == nullptr) return {};
  folder.resize(std::strlen(folder.c_str()));
  if (folder.back() != '/') folder += '/';
  return folder + path;
}

// The one file the library is taken from: the override (a file, or a folder
// holding the library), else the library in the executable's folder. An
// absolute path, or empty when there is none.
std::string LibraryPath() {
  if (!pathOverride.empty()) {
    if (IsDirectory(pathOverride)) {
      std::string folder = pathOverride;
      if (folder.back() != '/') folder += '/';
      return Absolute(folder + kLibraryFileName);
    }
    return Absolute(pathOverride);
  }
  // The executable's path is the system's bytes, so the library is looked
  // for in exactly the folder the program runs from, whatever the locale.
  const core::String folder = core::ExtractFilePath(core::ApplicationFileName());
  if (folder.empty()) return {};  // never the current directory
  return Absolute(folder.bytes() + kLibraryFileName);
}

// Checks the file at the absolute `path`, opens that path and checks its
// entry point and interface version. Returns the table, or null with
// nothing left open. The file is looked at first, since a damaged file
// would crash the loader rather than fail it.
const cds_api* TryOpen(const std::string& path, void** handleOut) {
  if (path.empty() || path.front() != '/' || !LibraryFileLooksWhole(path)) return nullptr;
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  auto entry = reinterpret_cast<cds_get_api_fn>(::dlsym(handle, CDS_ENTRY_POINT_NAME));
  const cds_api* api = entry != nullptr ? entry(CDS_API_VERSION) : nullptr;
  if (api == nullptr || api->version != CDS_API_VERSION || api->size < sizeof(cds_api)) {
    ::dlclose(handle);
    return nullptr;
  }
  *handleOut = handle;
  return api;
}

}  // namespace

void InitializeEngineThread() {
  std::lock_guard<std::mutex> lock(threadMutex);
  threadRule = ThreadRule::kRecorded;
  engineThread = std::this_thread::get_id();
}

void UninitializeEngineThread() {
  std::lock_guard<std::mutex> lock(threadMutex);
  threadRule = ThreadRule::kUninitialized;
}

void UnloadEngineLibrary() {
  std::lock_guard<std::mutex> lock(loadMutex);
  if (libraryHandle == nullptr) return;
  loadedApi.store(nullptr);
  ::dlclose(libraryHandle);
  libraryHandle = nullptr;
}

void SetEngineLibraryPathOverride(const char* path) {
  std::lock_guard<std::mutex> lock(loadMutex);
  pathOverride = path != nullptr ? path : "";
}

namespace engine {

const cds_api& RequireApi() {
  if (const cds_api* api = loadedApi.load()) return *api;
  std::lock_guard<std::mutex> lock(loadMutex);
  if (const cds_api* api = loadedApi.load()) return *api;  // loaded meanwhile
  void* handle = nullptr;
  const cds_api* api = TryOpen(LibraryPath(), &handle);
  if (api == nullptr) throw core::Exception(messages::kErrorLoadingEngine);
  libraryHandle = handle;
  loadedApi.store(api);
  return *api;
}

const cds_api& Api() { return *loadedApi.load(); }

void CheckCreationThread() {
  std::lock_guard<std::mutex> lock(threadMutex);
  const std::thread::id self = std::this_thread::get_id();
  switch (threadRule) {
    case ThreadRule::kAdoptFirst:
      threadRule = ThreadRule::kRecorded;
      engineThread = self;
      return;
    case ThreadRule::kRecorded:
      if (engineThread == self) return;
      break;
    case ThreadRule::kUninitialized:
      break;
  }
  throw core::EOleSysError(core::Format(messages::kOleError, kNotInitialized), kNotInitialized);
}

void CheckCreateStatus(cds_create_status status) {
  if (status == CDS_CREATE_OK) return;
  if ((status & 0xFFFF0000u) == 0x80070000u) {
    const int error = static_cast<int>(status & 0xFFFFu);
    throw core::EOleSysError(core::String(std::strerror(error)), status);
  }
  throw core::EOleSysError(core::Format(messages::kOleError, status), status);
}

void ThrowEngineError(cds_status status) {
  const char* text = Api().last_error();
  if (text == nullptr || *text == '\0') {
    throw core::EDBClient(core::Format(messages::kEngineFailed, static_cast<int>(status)));
  }
  throw core::EDBClient(core::String(text));
}

}  // namespace engine
}  // namespace data
