/*
 * Settles, before the run starts, whether it can start at all. Each check either ends with an exit
 * code or falls through to the next, and an empty result means that options and data folder are
 * both filled in.
 */
#include "host/cli/command_line.h"

#include <iostream>

#include "host/cli/data_files.h"
#include "host/cli/output_names.h"

namespace {

constexpr int kUsageExitCode = 64;  // EX_USAGE

}  // namespace

std::optional<int> ReadCommandLine(int argc, char** argv, const char* version, Options* options,
                                   std::string* data_folder) {
  std::string error;
  if (!ParseOptions(argc, argv, options, &error)) {
    std::cerr << "moltra: " << error << "\nTry 'moltra --help' for more information.\n";
    return kUsageExitCode;
  }
  // Help is tested before version, so giving both prints only the usage.
  if (options->help || options->help_all) {
    std::cout << (options->help_all ? FullUsageText() : UsageText());
    return 0;
  }
  if (options->version) {
    std::cout << "moltra " << version << "\n";
    return 0;
  }
  // Before anything is shown or made: a missing file is said at once.
  DataFolderSearch data = FindDataFolder(options->data_folder);
  if (data.folder.empty()) {
    std::cerr << "moltra: " << data.message << '\n';
    return data.exit_code;
  }
  // Comes after the folder search because the input paths are built from the folder found.
  if (!CheckOutputNames(*options, DataFilePaths(data.folder), &error)) {
    std::cerr << "moltra: " << error << '\n';
    return kUsageExitCode;
  }
  *data_folder = data.folder;
  return std::nullopt;
}
