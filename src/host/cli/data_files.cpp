#include "host/cli/data_files.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "control/startup.h"
#include "data/chunks.h"
#include "host/shared/printable.h"

namespace {

namespace fs = std::filesystem;

struct Place {
  std::string folder;
  std::string what;
};

// A folder met again (the program run from its own folder) is looked in once.
void AddPlace(std::vector<Place>* places, const std::string& folder, const char* what) {
  for (Place& p : *places) {
    if (p.folder == folder) {
      p.what += std::string(", ") + what;
      return;
    }
  }
  places->push_back({folder, what});
}

constexpr std::array<const char*, 2> kFiles = {show::kDataFileName, show::kModuleFileName};
// What the show would end with: runtime error 2 for the data file, and "MIDAS
// Error: File does not exist" for the module, which it loads first.
constexpr std::array<int, 2> kMissingExitCodes = {2, 1};

// Anything by that name counts, a folder or a device too: the show then refuses
// it with its own message. A link to nowhere does not.
bool Exists(const std::string& folder, const char* name) {
  struct stat st {};
  // A name the system cannot follow (a link that loops, a folder that may not be
  // searched) is there too, and the show says what it meets: access denied.
  return ::stat((fs::path(folder) / name).c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

std::string ProgramFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

std::vector<Place> Places(const std::string& given_folder) {
  std::error_code ec;
  if (!given_folder.empty()) {
    fs::path folder = fs::absolute(given_folder, ec).lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();  // no trailing '/'
    return {{folder.string(), "--data"}};
  }
  std::vector<Place> places;
  std::string program = ProgramFolder();
  if (!program.empty()) {
    AddPlace(&places, program, "beside the program");
    AddPlace(&places, (fs::path(program) / ".." / MOLTRA_INSTALLED_DATA).lexically_normal().string(),
             "the installed data folder");
  }
  AddPlace(&places, fs::current_path(ec).string(), "the current folder");
  return places;
}

}  // namespace

DataFolderSearch FindDataFolder(const std::string& given_folder) {
  DataFolderSearch search;
  std::vector<Place> places = Places(given_folder);
  std::array<bool, kFiles.size()> found_anywhere{};
  std::string looked;
  for (const Place& place : places) {
    std::string missing;
    for (size_t i = 0; i < kFiles.size(); ++i) {
      if (Exists(place.folder, kFiles[i])) {
        found_anywhere[i] = true;
      } else {
        missing += std::string(missing.empty() ? "no " : " and no ") + kFiles[i];
      }
    }
    if (missing.empty()) {
      search.folder = place.folder;
      return search;
    }
    looked += "  " + Printable(place.folder) + " (" + place.what + "): " + missing + "\n";
  }
  search.exit_code = kMissingExitCodes[0];  // also when each is somewhere, never both together
  for (size_t i = 0; i < kFiles.size(); ++i) {
    if (!found_anywhere[i]) search.exit_code = kMissingExitCodes[i];
  }
  search.message = std::string("the show's data files ") + show::kDataFileName + " and " + show::kModuleFileName +
                   " are not together in " + (places.size() == 1 ? "the folder given" : "any place looked in") +
                   ":\n" + looked +
                   "Build them with 'make', install them with 'make install', or name their folder with --data DIR.";
  return search;
}

std::vector<std::string> DataFilePaths(const std::string& folder) {
  std::vector<std::string> paths;
  for (const char* name : kFiles) paths.push_back((fs::path(folder) / name).string());
  return paths;
}
