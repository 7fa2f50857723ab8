/*
 * Finds a built-in web file by path and inflates its gzip bytes, anew on each call since nothing
 * is cached. Asset turns backslashes into slashes, searches the table, hands the file's slice of
 * the blob to bindataRead and puts the asked name before its error. The table must stay sorted by
 * name in byte order, or the binary search misses files.
 */
#include "bindata.h"

#include <zlib.h>

#include <algorithm>

#include "options.h"

namespace zv::front {

AssetResult bindataRead(std::span<const unsigned char> stored, std::string_view name) {
  AssetResult r;
  auto fail = [&](std::string_view why) {
    r.bytes.clear();
    r.error = "Read " + Quote(name) + ": " + std::string(why);
    return r;
  };
  // A gzip member has a 10-byte header and an 8-byte trailer, so fewer than 18 bytes cannot be
  // one.
  if (stored.size() < 18 || stored[0] != 0x1f || stored[1] != 0x8b) return fail("gzip: invalid header");

  z_stream zs{};
  // Adding 16 to the window bits makes zlib expect the gzip wrapper and check its trailer.
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return fail("gzip: cannot start the inflater");
  zs.next_in = const_cast<Bytef*>(stored.data());
  zs.avail_in = static_cast<uInt>(stored.size());
  unsigned char chunk[64 * 1024];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    zs.next_out = chunk;
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      std::string why = rc == Z_BUF_ERROR ? "unexpected EOF" : zs.msg ? zs.msg : "invalid data";
      inflateEnd(&zs);
      return fail("gzip: " + why);
    }
    r.bytes.append(reinterpret_cast<const char*>(chunk), sizeof chunk - zs.avail_out);
    // Input used up with room left in the chunk means the stream was cut short.
    if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
      inflateEnd(&zs);
      return fail("unexpected EOF");
    }
  }
  inflateEnd(&zs);
  return r;
}

AssetResult Asset(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  auto table = bindata::Table();
  auto it = std::lower_bound(table.begin(), table.end(), path, [](const bindata::StoredFile& f, const std::string& p) {
    return std::string_view(f.name) < std::string_view(p);
  });
  if (it == table.end() || std::string_view(it->name) != path) {
    return AssetResult{{}, "Asset " + std::string(name) + " not found"};
  }
  AssetResult r = bindataRead({bindata::Blob() + it->offset, it->size}, it->name);
  if (!r.ok()) r.error = "Asset " + std::string(name) + " can't read by error: " + r.error;
  return r;
}

std::vector<std::string> AssetNames() {
  std::vector<std::string> names;
  for (const auto& f : bindata::Table()) names.emplace_back(f.name);
  return names;
}

}  // namespace zv::front
