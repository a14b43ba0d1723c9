#pragma once

#include <libraw/libraw_datastream.h>

#include <cstdint>
#include <cstdio>

// LibRaw's input over a descriptor that the caller opened safely: read as LibRaw seeks, never
// whole, and no more than `readLimit` bytes through read() in all (what a thumbnail can need),
// so that a file announcing huge strips or previews costs at most that. The descriptor stays
// the caller's; its offset moves with LibRaw's reads.
class RawFileStream : public LibRaw_abstract_datastream {
public:
    RawFileStream(int fd, int64_t readLimit);
    ~RawFileStream() override;
    RawFileStream(const RawFileStream&) = delete;
    RawFileStream& operator=(const RawFileStream&) = delete;

    int valid() override;
    int read(void* buffer, size_t size, size_t count) override;
    int seek(INT64 offset, int whence) override;
    INT64 tell() override;
    INT64 size() override { return m_size; }
    int get_char() override;
    char* gets(char* text, int size) override;
    int scanf_one(const char* format, void* value) override;
    int eof() override;
    void* make_jas_stream() override { return nullptr; }

private:
    FILE* m_file = nullptr;
    int64_t m_size = 0;
    int64_t m_readLeft;
};
