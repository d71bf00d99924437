// The calls of recorder.h in the program: the recorder's module (recorder_module.h)
// is loaded by the first, and a run that never records never loads it. It is looked
// for beside the program (the build folder), then where `make install` puts it
// (MOLTRA_INSTALLED_MODULES from the folder above the program's).
#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "host/recorder/recorder.h"
#include "host/recorder/recorder_module.h"

namespace recorder {
namespace {

namespace fs = std::filesystem;

const RecorderCalls* calls = nullptr;  // once loaded

fs::path ModulePath() {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec).parent_path();
  const fs::path beside = program / MOLTRA_RECORDER_MODULE;
  if (!program.empty() && fs::exists(beside, ec)) return beside;
  return (program / ".." / MOLTRA_INSTALLED_MODULES / MOLTRA_RECORDER_MODULE).lexically_normal();
}

// Kept loaded to the end of the run: its threads and hooks live as long.
bool Load(const std::string& target, std::string* error) {
  if (calls) return true;
  const fs::path path = ModulePath();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  const auto entry =
      module ? reinterpret_cast<const RecorderCalls* (*)()>(dlsym(module, kRecorderEntry)) : nullptr;
  if (!entry) {
    *error = target + ": cannot record: the recorder's module " + path.string() + " does not load (" + dlerror() + ")";
    if (module) dlclose(module);
    return false;
  }
  calls = entry();
  return true;
}

}  // namespace

bool StartRecorder(const RecordSettings& settings, pc::DisplayHooks* display, pc::SoundHooks* sound,
                   std::string* error) {
  return Load(settings.path, error) && calls->start(settings, display, sound, error);
}

void SetRecordSpan(pc::MachineNs start, pc::MachineNs end) {
  if (calls) calls->set_span(start, end);
}

bool FinishRecorder(int exit_code, std::string* error) { return !calls || calls->finish(exit_code, error); }

}  // namespace recorder
