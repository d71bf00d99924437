// Names and lines the program says on the terminal, as a person can read them:
// a control character in a file name or a setting (an escape sequence among them)
// is shown as \xNN, never sent to the terminal as it stands.
#pragma once

#include <string>

std::string Printable(const std::string& text);
