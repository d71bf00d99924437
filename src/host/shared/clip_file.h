// The kinds of looping clip (host/shared/clip_writer.h), named apart from their
// writers so that the command line's formats (host/core/record_format.h) name them
// without the encoders' headers.
#pragma once

enum class ClipFile { kGif, kWebp, kApng };
