#pragma once
// Byte sources an exported file is read from: a file on disk or bytes in
// memory. Reads return the number of bytes actually read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tavelo {

class CExpSource {
public:
    virtual ~CExpSource() = default;
    virtual size_t Read(void* dst, size_t count) = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t Tell() const = 0;
    virtual uint64_t Size() const = 0;
    uint64_t Left() const { return Size() > Tell() ? Size() - Tell() : 0; }
};

class CExpMemorySource : public CExpSource {
public:
    explicit CExpMemorySource(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    size_t Read(void* dst, size_t count) override;
    bool Seek(uint64_t position) override;
    uint64_t Tell() const override { return m_pos; }
    uint64_t Size() const override { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
    uint64_t m_pos = 0;
};

class CExpFileSource : public CExpSource {
public:
    CExpFileSource() = default;
    ~CExpFileSource() override;
    CExpFileSource(const CExpFileSource&) = delete;
    CExpFileSource& operator=(const CExpFileSource&) = delete;

    // Opens the file read-only; false when it cannot be opened.
    bool Open(const std::string& path);
    void Close();
    size_t Read(void* dst, size_t count) override;
    bool Seek(uint64_t position) override;
    uint64_t Tell() const override { return m_pos; }
    uint64_t Size() const override { return m_size; }

private:
    std::FILE* m_file = nullptr;
    uint64_t m_pos = 0;
    uint64_t m_size = 0;
};

}  // namespace tavelo
