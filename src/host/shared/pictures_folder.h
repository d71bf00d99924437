// Where the desktop keeps pictures: the XDG user directory PICTURES, as
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs) names it
// (XDG_PICTURES_DIR="$HOME/Pictures"). Empty when none is named, the name is the
// home folder itself (which XDG reads as "not set"), or the folder does not exist.
#pragma once

#include <string>

std::string PicturesFolder();
