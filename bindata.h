#pragma once
// The built-in web files: each stored gzip-compressed inside the program
// under a fixed path ("data/static/style.css") and inflated on every access.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv::front {

// Content of a built-in file, or the reason there is none.
struct AssetResult {
  std::string bytes;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

// Looks a built-in file up by its path (backslashes taken as slashes) and
// returns its inflated content. Errors: "Asset %s not found" and
// "Asset %s can't read by error: %v", with the name as passed.
AssetResult Asset(std::string_view name);

// Inflates one file's stored gzip bytes; errors read "Read %q: %v".
AssetResult bindataRead(std::span<const unsigned char> stored, std::string_view name);

// Paths of every built-in file, in byte order.
std::vector<std::string> AssetNames();

namespace bindata {
// One stored file; the table is generated at build time.
struct StoredFile {
  const char* name;
  size_t offset;  // into Blob()
  size_t size;
};
std::span<const StoredFile> Table();
const unsigned char* Blob();
}  // namespace bindata

}  // namespace zv::front
