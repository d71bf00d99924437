// forge OUTDIR: writes the show's data files, OUTDIR/moltra.dat and OUTDIR/vexa.s3m, the same
// bytes on every run. Each file is written beside its final name and renamed into place, so an
// interrupted run never leaves a half-written file that looks new.
//
// forge --chunks: prints moltra.dat's chunk table, a line a chunk: name, offset, size.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "dat_layout.h"
#include "data/chunks.h"
#include "music/s3m_writer.h"
#include "music/song.h"

namespace {

namespace fs = std::filesystem;

bool WriteFile(const fs::path& path, const forge::Bytes& bytes) {
  const fs::path temp = path.string() + ".part";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "forge: cannot create %s: %s\n", temp.c_str(), std::strerror(errno));
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  int write_errno = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    write_errno = errno;
  }
  if (!ok) {
    std::fprintf(stderr, "forge: cannot write %s: %s\n", temp.c_str(), std::strerror(write_errno));
    std::remove(temp.c_str());
    return false;
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    std::fprintf(stderr, "forge: cannot rename %s to %s: %s\n", temp.c_str(), path.c_str(),
                 ec.message().c_str());
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: forge OUTDIR\n  writes OUTDIR/moltra.dat and OUTDIR/vexa.s3m\n"
                 "       forge --chunks\n  prints moltra.dat's chunks: name, offset, size\n");
    return 2;
  }
  if (std::string(argv[1]) == "--chunks") {
    for (const show::Chunk& c : show::kChunks) {
      std::printf("%s %u %u\n", c.name, static_cast<unsigned>(c.offset), static_cast<unsigned>(c.size));
    }
    return 0;
  }
  const fs::path out = argv[1];
  try {
    if (!WriteFile(out / "moltra.dat", forge::dat::Assemble())) return 1;
    if (!WriteFile(out / "vexa.s3m", forge::s3m::WriteModule(forge::MakeSong()))) return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "forge: %s\n", e.what());
    return 1;
  }
  return 0;
}
