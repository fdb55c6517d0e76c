/*
 * Maps a regular file into memory for reading and owns the mapping until the object is destroyed
 * or assigned over. open creates the object; a move hands the mapping on and leaves the source
 * null, so it is unmapped once.
 */
#include "engine/platform/mapped_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace lf {

std::optional<MappedFile> MappedFile::open(const std::filesystem::path& path, std::string* error) {
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + std::strerror(errno);
        return std::nullopt;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("cannot open the file");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = errno ? errno : EINVAL;
        return fail("not a regular file");
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size == 0) {
        ::close(fd);
        // mmap refuses a length of 0, so an empty file becomes a null pointer with size 0, which
        // the destructor skips.
        return MappedFile(nullptr, 0);
    }
    // The mapping outlives the descriptor, so `fd` is closed whether or not this succeeds.
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) return fail("cannot map the file");
    // Read once from start to end.
    ::madvise(p, size, MADV_SEQUENTIAL | MADV_WILLNEED);
    return MappedFile(static_cast<const std::uint8_t*>(p), size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    // Without this test, moving an object onto itself would unmap the memory and keep pointing at
    // it.
    if (this != &other) {
        if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedFile::~MappedFile() {
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

}  // namespace lf
