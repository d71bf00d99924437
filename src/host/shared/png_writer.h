#pragma once

#include <cstdint>
#include <string>

// Writes an 8-bit indexed PNG with a 256-entry palette of 8-bit RGB triples.
bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height,
                     const uint8_t* palette_rgb, std::string* error);
// Writes an RGB PNG from 0x00RRGGBB pixels.
bool WriteRgbPng(const std::string& path, const uint32_t* pixels, int width, int height, std::string* error);
