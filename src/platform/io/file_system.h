#pragma once
// Files on the local disk: whole-file reads, crash-safe replacement of a file,
// directories, and the per-user data directory. Paths are UTF-8 with '/'
// separators. Every call is synchronous; call them from the main thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng::fs {

// True when anything (file, directory, ...) exists at path.
bool exists(const std::string& path);

// Reads the whole file into out. On failure returns false, leaves out as it was
// and sets error to a line naming the path and the system's reason.
bool readAll(const std::string& path, std::vector<uint8_t>& out, std::string& error);

// Replaces the file at path with bytes so that a crash or power loss at any moment
// leaves either the old content or the new one, never a mix: the bytes go to
// "<path>.tmp" in the same directory, are flushed to the disk, and the temporary
// file is then renamed over path. On failure returns false with error set, removes
// the temporary file and leaves the old file untouched. The directory must exist.
// Only one writer per target at a time (the temporary name is fixed, so a file left
// by a crash is simply overwritten by the next save).
bool writeAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

// Moves the file at path aside to "<path>.<tag>-<N>", N one more than the highest
// number of such a name beside it (1 for the first), so that no earlier one is
// ever replaced; then deletes the lowest-numbered ones until at most `keep` (at
// least 1) remain. Other names are left alone. Returns the new path; on failure
// returns "" with error set, and the file is where it was. A rename, not a copy:
// it keeps the exact bytes even of a file that cannot be read.
std::string moveAside(const std::string& path, std::string_view tag, size_t keep, std::string& error);

// Whether new files can be made in the existing directory dir, found out by
// creating and deleting an empty file in it: permission bits alone do not tell
// (root ignores them; an immutable flag or a read-only mount refuses what they
// allow). On failure sets reason to the system's text alone ("Permission
// denied"), for the caller's sentence.
bool canCreateFiles(const std::string& dir, std::string& reason);

// Creates or empties the file at path and writes bytes to it, checking every
// write and the close, so that a full disk is an error rather than a short file
// taken for a whole one. Not crash-safe (writeAtomic is): for files that a run
// writes once for someone to look at, such as screenshots. Like opening the path,
// it writes through a symbolic link and to a device.
bool writeFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

// Appends bytes to the file at path (created when missing) all or nothing: when a
// write fails part-way, a regular file is cut back to its old length before this
// returns false, so a reader never meets half of what was appended. A crash in
// the middle can still leave a part; readers of such files drop what follows
// their last whole record.
bool appendWhole(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

// Lasting storage that the program must ask for. In the browser the data
// directory is a file system in memory whose contents reach the page's storage
// (IndexedDB) only when the program copies them there; the browser's program
// installs a hook that starts that copy. The hook is called after every
// completed writeAtomic and by persistNow; the desktop installs none, because
// its writes are on the disk when the call returns. The hook must not block or
// write files itself.
using PersistHook = void (*)();
void setPersistHook(PersistHook hook);
// Calls the hook, if one is installed: for writers that do not go through
// writeAtomic (the analytics outbox appends to its file).
void persistNow();

// Deletes the file at path. True when a file was deleted; false when there was
// none or it could not be deleted.
bool removeFile(const std::string& path);

// Creates the directory and any missing parents. True when it exists afterwards.
bool ensureDirectory(const std::string& path, std::string& error);

// The directory where an application keeps its files for this user:
// $XDG_DATA_HOME/<appName> when that variable holds an absolute path, else
// $HOME/.local/share/<appName>. The directory is not created.
std::string defaultPersistentDataPath(std::string_view appName);

// Test seam: the next writeAtomic call behaves as if the process died after
// writing failAfterBytes bytes of the temporary file: it stops there, leaves the
// partial temporary file on disk, does not rename and returns false. One-shot;
// std::nullopt disarms it.
void setWriteFaultForTesting(std::optional<size_t> failAfterBytes);

// Test seam: the next moveAside call fails with the system error err (an errno
// value) before it renames anything. One-shot; 0 disarms it.
void setMoveAsideFaultForTesting(int err);

}  // namespace eng::fs
