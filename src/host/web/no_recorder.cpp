// The page records nothing: no file name is one the recorder writes, so the shared
// option parsing refuses --record here as it does any name it cannot write.
#include "host/recorder/recorder.h"

namespace recorder {

bool RecordableName(const std::string&) { return false; }
bool RecordableSize(const std::string&, int, int, std::string*) { return false; }

}  // namespace recorder
