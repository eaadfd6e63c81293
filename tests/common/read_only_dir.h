#pragma once
// Makes an existing directory refuse new files for the lifetime of the object,
// as a read-only data directory does, even when the tests run as root.
//
// Clearing the write bits is enough for an ordinary user, but root ignores
// them; for root the directory is also marked immutable (FS_IMMUTABLE_FL, what
// `chattr +i` sets), which binds root too. Whether it worked is checked by
// trying to create a file, so ok() never claims a read-only directory that is
// not: when neither way works on this machine (no such flag on the file system,
// or root without the capability to set it) ok() is false and the caller skips.
// Declare it after the TempDir that holds the directory, so that the directory
// is writable again before it is removed.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace gstest {

class ReadOnlyDir {
public:
    explicit ReadOnlyDir(std::string path) : path_(std::move(path)) {
        ::chmod(path_.c_str(), 0555);
        if (refusesNewFiles()) return;
        immutable_ = setImmutable(true);
        if (immutable_) refusesNewFiles();
    }
    ~ReadOnlyDir() {
        if (immutable_) setImmutable(false);
        ::chmod(path_.c_str(), 0755);
    }
    ReadOnlyDir(const ReadOnlyDir&) = delete;
    ReadOnlyDir& operator=(const ReadOnlyDir&) = delete;

    bool ok() const { return !reason_.empty(); }
    // The system's text for the refusal ("Permission denied", or "Operation not
    // permitted" for an immutable directory), as the game should report it.
    const std::string& reason() const { return reason_; }

private:
    bool refusesNewFiles() {
        const std::string probe = path_ + "/.read-only-check";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
            return false;
        }
        reason_ = std::strerror(errno);
        return true;
    }
    bool setImmutable(bool on) {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    std::string path_;
    bool immutable_ = false;
    std::string reason_;
};

}  // namespace gstest
