#pragma once
// Finding a resource's data inside a PE image (32- or 64-bit) read from disk, without
// loading it as a module: headers, section table, resource directory tree.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace formats {

// A stretch of bytes inside an image.
struct ByteRange {
    std::size_t offset = 0;
    std::size_t size = 0;
};

// The data of the image's version resource (type 16): the first name under that type and
// the first language under that name. False when the image is not a well-formed PE, has
// no such resource, or any header, directory or data entry lies outside the file.
bool FindVersionResource(const std::vector<uint8_t>& image, ByteRange* range);

}  // namespace formats
