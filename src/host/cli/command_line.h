// The command line read before anything runs: the options (or the usage and an
// exit code for a bad one), --help and --version, where the data files are, and
// outputs that would overwrite an input or one another.
#pragma once

#include <optional>
#include <string>

#include "host/core/options.h"

// The options and the data folder; or the exit code the program ends with at
// once, having written what it ends with (the usage, the version, a message).
std::optional<int> ReadCommandLine(int argc, char** argv, const char* version, Options* options,
                                   std::string* data_folder);
