// The files a run writes (the trace, screenshots, the recording and its partial
// file) are never the files it reads, nor one another.
#pragma once

#include <string>
#include <vector>

#include "host/core/options.h"

// False with a message naming the two options when an output is one of the inputs
// (by name, or the same file under another name) or two outputs are the same file.
bool CheckOutputNames(const Options& options, const std::vector<std::string>& inputs, std::string* error);
