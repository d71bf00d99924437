#include "host/cli/output_names.h"

#include <filesystem>
#include <system_error>

#include "host/shared/output_file.h"

namespace {

namespace fs = std::filesystem;

struct Named {
  std::string what;  // the option that names it
  std::string path;
};

// The same file: one file under both names, or, when either does not exist yet, the
// same place once the folders and links on the way are followed.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  const fs::path ca = fs::weakly_canonical(a, ec);
  if (ec) return false;
  const fs::path cb = fs::weakly_canonical(b, ec);
  return !ec && ca == cb;
}

}  // namespace

bool CheckOutputNames(const Options& options, const std::vector<std::string>& inputs, std::string* error) {
  std::vector<Named> outputs;
  if (!options.trace_path.empty()) outputs.push_back({"--trace", options.trace_path});
  for (const Screenshot& shot : options.screenshots) outputs.push_back({"--screenshot", shot.path});
  if (!options.sheet_path.empty()) {
    outputs.push_back({"--sheet", options.sheet_path});
    outputs.push_back({"--sheet", PartialName(options.sheet_path)});
  }
  if (!options.record_path.empty()) {
    outputs.push_back({"--record", options.record_path});
    outputs.push_back({"--record", PartialName(options.record_path)});
  }
  for (const Named& out : outputs) {
    for (const std::string& in : inputs) {
      if (SameFile(out.path, in)) {
        *error = out.what + " " + out.path + ": that is " + in + ", which the show reads";
        return false;
      }
    }
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    for (size_t j = i + 1; j < outputs.size(); ++j) {
      // A screenshot asked for twice writes the same picture's file twice: that is allowed.
      if (outputs[i].what == "--screenshot" && outputs[j].what == "--screenshot") continue;
      if (outputs[i].what == outputs[j].what && outputs[i].what != "--screenshot") continue;  // a name and its partial
      if (SameFile(outputs[i].path, outputs[j].path)) {
        *error = outputs[i].what + " " + outputs[i].path + " and " + outputs[j].what + " " + outputs[j].path +
                 " name the same file";
        return false;
      }
    }
  }
  return true;
}
