// Reading a regular file through a memory map instead of copying it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvella {

// Bytes [offset, offset + length) of an open regular file, mapped for reading.
// Another program may shrink the file meanwhile, and a page may fail to read
// from disk: where that happens the bytes read as zeros and faulted() is set,
// so that the caller can read that range again in the ordinary way, which
// sees the file's new end or reports the error.
class MappedBytes
{
public:
    MappedBytes(int fd, uint64_t offset, size_t length);
    ~MappedBytes();
    MappedBytes(const MappedBytes &) = delete;
    MappedBytes &operator=(const MappedBytes &) = delete;

    // Null when the file could not be mapped.
    const unsigned char *data() const { return data_; }
    size_t size() const { return length_; }
    bool faulted() const;
    // Gives back the memory of the pages that lie wholly before `upTo`: the
    // mapped bytes then cost no more memory than the part being looked at.
    void release(size_t upTo);

private:
    unsigned char *base_ = nullptr; // page-aligned start of the mapping
    size_t mapped_ = 0;
    const unsigned char *data_ = nullptr;
    size_t length_ = 0;
    size_t released_ = 0; // bytes of the mapping given back
    int slot_ = -1;
};

} // namespace quorvella
