/*
 * Collects UTF-8 text in memory and writes it as GBK whenever about 4 MiB are pending. Callers
 * append to text(), call flushIfLarge() between lines and end with finish(); without that last
 * call the pending tail is never written.
 */
#include "GbkFile.h"

#include "text/GbkCodec.h"

namespace kelvane::gen {

namespace {

constexpr std::size_t kChunkBytes = 1 << 22;

} // namespace

GbkFile::GbkFile(const std::filesystem::path &path) : stream_(path, std::ios::binary | std::ios::trunc)
{
    pending_.reserve(kChunkBytes + 4096);
}

void GbkFile::flushIfLarge()
{
    if (pending_.size() >= kChunkBytes)
        flush();
}

void GbkFile::flush()
{
    const std::string gbk = utf8ToGbk(pending_);
    stream_.write(gbk.data(), static_cast<std::streamsize>(gbk.size()));
    pending_.clear();
}

bool GbkFile::finish()
{
    flush();
    stream_.close();
    return !stream_.fail();
}

// Example: a"b becomes "a""b".
void appendCell(std::string &line, std::string_view text, bool first, bool prefixed)
{
    if (!first)
        line += ',';
    if (prefixed)
        line += '=';
    line += '"';
    for (char c : text) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

} // namespace kelvane::gen
