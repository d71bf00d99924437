// The text screen: DOS console output. The host decides what a clear is (an ANSI
// clear on a terminal, nothing otherwise) and where lines go.
#pragma once

#include <string_view>

namespace pc {

void ConsoleClear();
void ConsoleWriteLine(std::string_view line);

}  // namespace pc
