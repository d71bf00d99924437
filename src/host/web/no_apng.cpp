// The page has no FFmpeg, so no APNG: its clips are GIF and WebP.
#include "host/shared/apng_writer.h"

struct ApngWriter {};

void FreeApng(ApngWriter* apng) { delete apng; }
bool OpenApng(int, int, int, ApngPtr*, std::string* error) {
  *error = "the page makes no APNG";
  return false;
}
bool AddApngFrame(ApngWriter*, const uint8_t*, const uint8_t*, int64_t, std::string*) { return false; }
bool CloseApng(ApngWriter*, int64_t, std::string*) { return false; }
void AbandonApng(ApngWriter*) {}
