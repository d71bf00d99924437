// Where the show's two data files are: the folder the emulated PC takes as its
// current directory.
#pragma once

#include <string>
#include <vector>

struct DataFolderSearch {
  std::string folder;   // the first place that holds both files
  std::string message;  // when none does: the files, the places looked in, what to do
  int exit_code = 0;    // then: what the show itself would end with (1 no module, 2 no data file)
};

// With a folder given (--data), that folder alone; otherwise beside the program,
// the installed data folder (../share/moltra from the program's folder) and the current
// folder, in that order.
DataFolderSearch FindDataFolder(const std::string& given_folder);

// The paths of the show's data files in the folder.
std::vector<std::string> DataFilePaths(const std::string& folder);
