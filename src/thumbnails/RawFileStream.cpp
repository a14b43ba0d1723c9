/*
 * Gives LibRaw buffered stdio access to a regular file through a duplicate of the caller's
 * descriptor. If construction fails at some step, m_file stays null and the calls that need the
 * stream return their failure values. What read() delivers is charged to one budget, which seeking
 * back does not restore.
 */
#include "thumbnails/RawFileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

RawFileStream::RawFileStream(int fd, int64_t readLimit) : m_readLeft(readLimit)
{
    struct stat info { };
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return;
    // fclose also closes the descriptor under the stream, so the stream gets its own duplicate.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return;
    m_file = ::fdopen(own, "rb");
    if (!m_file) {
        ::close(own);
        return;
    }
    std::rewind(m_file);
    m_size = int64_t(info.st_size);
}

RawFileStream::~RawFileStream()
{
    if (m_file)
        std::fclose(m_file);
}

int RawFileStream::valid()
{
    return m_file ? 1 : 0;
}

int RawFileStream::read(void* buffer, size_t size, size_t count)
{
    if (!m_file || size == 0 || m_readLeft <= 0)
        return 0;
    // Whole items only: with 10 bytes left and items of 4, a request for 5 is cut to 2.
    const size_t allowed = std::min<uint64_t>(count, uint64_t(m_readLeft) / size);
    const size_t got = std::fread(buffer, size, allowed, m_file);
    m_readLeft -= int64_t(got * size);
    return int(got);
}

int RawFileStream::seek(INT64 offset, int whence)
{
    return m_file ? ::fseeko(m_file, off_t(offset), whence) : -1;
}

INT64 RawFileStream::tell()
{
    return m_file ? INT64(::ftello(m_file)) : -1;
}

int RawFileStream::get_char()
{
    return m_file ? ::getc_unlocked(m_file) : -1;
}

char* RawFileStream::gets(char* text, int size)
{
    return m_file ? std::fgets(text, size, m_file) : nullptr;
}

int RawFileStream::scanf_one(const char* format, void* value)
{
    // LibRaw passes one conversion and one place for it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    return m_file ? std::fscanf(m_file, format, value) : -1;
#pragma GCC diagnostic pop
}

int RawFileStream::eof()
{
    return m_file ? std::feof(m_file) : 1;
}
