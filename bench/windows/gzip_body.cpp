/*
 * Inflates a gzip body held in memory, piece by piece through a fixed buffer, and fails unless
 * zlib reaches the end of the stream.
 */
#include "gzip_body.h"

#include <zlib.h>

namespace lumvex::bench {

Result<std::string> Gunzip(std::string_view body) {
  z_stream stream{};
  // 16 + MAX_WBITS: a gzip wrapper around the deflate data.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return Fail("cannot start a gzip decoder");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  stream.avail_in = static_cast<uInt>(body.size());
  std::string out;
  char chunk[32 * 1024];
  int status = Z_OK;
  // A 100 KB result takes passes of 32, 32, 32 and 4 KB. Input cut short ends the loop too, with
  // Z_BUF_ERROR once inflate can make no progress.
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - stream.avail_out);
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) return Fail("a gzip body that does not decode");
  return out;
}

}  // namespace lumvex::bench
