// A mutator that knows the S3M layout: it changes a module as the loader parses it
// (the counts, the order list, the instruments' and patterns' paragraph pointers,
// a sample header's fields, a pattern's packed length and its events) rather than
// only flipping bytes, so the fuzzer reaches what a module can say, not only what
// its first checks refuse. libFuzzer's own byte mutations take the other turns.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Changes the module in data[0..size) in place (at most max_size bytes); returns the
// new size, or 0 when the bytes are too short to hold an S3M header.
size_t MutateS3m(uint8_t* data, size_t size, size_t max_size, uint32_t seed);

}  // namespace fuzz
