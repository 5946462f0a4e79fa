// Opening the engine library at run time: beside the executable first, then
// by name through the system loader. One load per process, kept until
// UnloadEngineLibrary; a failed attempt leaves nothing behind.

#include "EngineLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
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

// The first place to look: the override (a file, or a folder holding the
// library), else the executable's folder. Empty when there is none.
std::string FirstCandidate() {
  if (!pathOverride.empty()) {
    if (IsDirectory(pathOverride)) {
      std::string folder = pathOverride;
      if (folder.back() != '/') folder += '/';
      return folder + kLibraryFileName;
    }
    return pathOverride;
  }
  // The executable's path is the system's bytes, so the library is looked
  // for in exactly the folder the program runs from, whatever the locale.
  const core::String folder = core::ExtractFilePath(core::ApplicationFileName());
  if (folder.empty()) return {};  // never the current directory
  return folder.bytes() + kLibraryFileName;
}

// Opens one candidate and checks its entry point and interface version.
// Returns the table, or null with nothing left open. A path is looked at
// first, since a damaged file would crash the loader rather than fail it;
// a bare name is found by the loader's own search, which we do not repeat.
const cds_api* TryOpen(const std::string& nameOrPath, void** handleOut) {
  const bool isPath = nameOrPath.find('/') != std::string::npos;
  if (isPath && !LibraryFileLooksWhole(nameOrPath)) return nullptr;
  void* handle = ::dlopen(nameOrPath.c_str(), RTLD_NOW | RTLD_LOCAL);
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

bool EngineLibraryLoaded() { return loadedApi.load() != nullptr; }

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
  const cds_api* api = nullptr;
  const std::string first = FirstCandidate();
  if (!first.empty()) api = TryOpen(first, &handle);
  // A bare name makes the system loader search its own paths only.
  if (api == nullptr) api = TryOpen(kLibraryFileName, &handle);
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
