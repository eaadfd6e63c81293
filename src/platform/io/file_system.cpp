#include "platform/io/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace eng::fs {

namespace {

std::optional<size_t> g_writeFault;
int g_moveAsideFault = 0;
PersistHook g_persistHook = nullptr;

std::string systemReason(int err) { return std::strerror(err); }

std::string failure(const char* what, const std::string& path, int err) {
    return std::string(what) + " '" + path + "': " + systemReason(err);
}

// Writes everything, retrying on interruption and short writes.
bool writeFully(int fd, const uint8_t* data, size_t size, int& err) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string parentDirectory(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The rename is only durable once the directory entry itself reaches the disk.
// A failure here is not reported: the new content is already in place and
// readable, and there is nothing a caller could do about it.
void syncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool readAll(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = failure("cannot open", path, errno);
        return false;
    }
    std::vector<uint8_t> data;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
    uint8_t chunk[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = failure("cannot read", path, errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        data.insert(data.end(), chunk, chunk + n);
    }
    ::close(fd);
    out = std::move(data);
    return true;
}

bool writeAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    const std::optional<size_t> fault = g_writeFault;
    g_writeFault.reset();

    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = failure("cannot create", temp, errno);
        return false;
    }
    if (fault) {
        // What a crash leaves behind: part of the new bytes in the temporary file,
        // the target untouched, nobody left to clean up.
        int err = 0;
        const size_t n = std::min(*fault, bytes.size());
        writeFully(fd, bytes.data(), n, err);
        ::close(fd);
        error = "simulated crash after writing " + std::to_string(n) + " bytes of '" + temp + "'";
        return false;
    }
    int err = 0;
    const char* what = nullptr;
    if (!writeFully(fd, bytes.data(), bytes.size(), err)) {
        what = "cannot write";
    } else if (::fsync(fd) != 0) {
        err = errno;
        what = "cannot flush";
    }
    // close() can report a delayed write error (e.g. on network file systems).
    if (::close(fd) != 0 && !what) {
        err = errno;
        what = "cannot close";
    }
    if (!what && ::rename(temp.c_str(), path.c_str()) != 0) {
        err = errno;
        error = failure("cannot replace", path, err);
        ::unlink(temp.c_str());
        return false;
    }
    if (what) {
        error = failure(what, temp, err);
        ::unlink(temp.c_str());
        return false;
    }
    syncDirectory(parentDirectory(path));
    persistNow();
    return true;
}

std::string moveAside(const std::string& path, std::string_view tag, size_t keep, std::string& error) {
    const int fault = g_moveAsideFault;
    g_moveAsideFault = 0;

    const std::string dir = parentDirectory(path);
    const std::string prefix = path.substr(path.find_last_of('/') + 1) + "." + std::string(tag) + "-";
    // The numbers already taken. Without a full listing a number could be
    // reused and an earlier file replaced, so a listing that fails stops here.
    std::vector<uint64_t> taken;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 18 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        taken.push_back(std::stoull(digits));
    }
    if (ec) {
        error = "cannot list '" + dir + "': " + ec.message();
        return {};
    }
    std::sort(taken.begin(), taken.end());
    const uint64_t next = taken.empty() ? 1 : taken.back() + 1;
    const std::string aside = dir + "/" + prefix + std::to_string(next);
    if (fault != 0 || ::rename(path.c_str(), aside.c_str()) != 0) {
        error = "cannot rename '" + path + "' to '" + aside + "': " + systemReason(fault != 0 ? fault : errno);
        return {};
    }
    syncDirectory(dir);
    // The file just moved is one of those kept; the oldest make room for it.
    // A copy that cannot be deleted only costs disk space, so it is not reported.
    taken.push_back(next);
    const size_t excess = taken.size() - std::min(taken.size(), std::max<size_t>(keep, 1));
    for (size_t i = 0; i < excess; ++i) ::unlink((dir + "/" + prefix + std::to_string(taken[i])).c_str());
    return aside;
}

bool canCreateFiles(const std::string& dir, std::string& reason) {
    // A name of its own per process, so that two runs never delete each other's probe.
    const std::string probe = dir + "/.write-probe-" + std::to_string(::getpid());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = systemReason(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

bool writeFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = failure("cannot create", path, errno);
        return false;
    }
    int err = 0;
    const bool written = writeFully(fd, bytes.data(), bytes.size(), err);
    // close() can report a delayed write error (e.g. on network file systems).
    if (::close(fd) != 0 && written) err = errno;
    if (err != 0) {
        error = failure("cannot write", path, err);
        return false;
    }
    return true;
}

bool appendWhole(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = failure("cannot open", path, errno);
        return false;
    }
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    int err = 0;
    if (!writeFully(fd, bytes.data(), bytes.size(), err)) {
        // Whatever part got there would join the next append into one broken record.
        if (regular) (void)::ftruncate(fd, st.st_size);
    }
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
        error = failure("cannot write", path, err);
        return false;
    }
    return true;
}

void setPersistHook(PersistHook hook) { g_persistHook = hook; }

void persistNow() {
    if (g_persistHook) g_persistHook();
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool ensureDirectory(const std::string& path, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (std::filesystem::is_directory(path)) return true;
    error = "cannot create directory '" + path + "': " +
            (ec ? ec.message() : std::string("a file is in the way"));
    return false;
}

std::string defaultPersistentDataPath(std::string_view appName) {
    // The XDG base-directory rules say a relative XDG_DATA_HOME is to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + std::string(appName);
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.local/share/" + std::string(appName);
    // No home at all (a bare service account): keep the data beside the working directory.
    return "./" + std::string(appName);
}

void setWriteFaultForTesting(std::optional<size_t> failAfterBytes) { g_writeFault = failAfterBytes; }

void setMoveAsideFaultForTesting(int err) { g_moveAsideFault = err; }

}  // namespace eng::fs
