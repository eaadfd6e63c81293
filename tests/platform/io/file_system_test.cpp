/*
 * Runs the eng::fs functions on real files in a fresh directory and checks both the answer and
 * what is left on disk afterwards. Failures come from fault hooks inside eng::fs, from a link to
 * /dev/full, or from paths that cannot work, such as a missing parent. The hooks are shared by the
 * whole process, so TearDown disarms them after each test. The last test needs no files: it sets
 * environment variables and checks the default data path built from them.
 */
#include "platform/io/file_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/read_only_dir.h"

namespace {

namespace stdfs = std::filesystem;

// Copies the characters without a terminator, so the size on disk equals the length of the string.
std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Each test gets a fresh directory under the system's temp dir.
class FileSystemTest : public testing::Test {
protected:
    // The process id keeps parallel runs apart and the counter keeps the tests of one run apart.
    // Process ids are reused, so a directory left by an earlier run is removed first.
    void SetUp() override {
        static int counter = 0;
        dir = (stdfs::temp_directory_path() /
               ("gs_fs_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++)))
                  .string();
        stdfs::remove_all(dir);
        stdfs::create_directories(dir);
    }
    // Runs even when an ASSERT ended the test early, so a fault still armed cannot hit the next
    // test. The write fault is cleared with nullopt because 0 is a real setting there, a crash
    // before the first byte; the other hook takes an errno value, where 0 means no error.
    void TearDown() override {
        eng::fs::setWriteFaultForTesting(std::nullopt);
        eng::fs::setMoveAsideFaultForTesting(0);
        stdfs::remove_all(dir);
    }

    // A file that cannot be read fails the test and comes back as an empty string, so an expected
    // empty content still needs the read to succeed.
    std::string content(const std::string& path) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(eng::fs::readAll(path, bytes, error)) << error;
        return {bytes.begin(), bytes.end()};
    }

    std::string dir;
};

// The second text is shorter on purpose: writing over the old bytes without truncating would leave
// "shortger first version". Empty data is a valid save and gives an empty file, not a missing one.
TEST_F(FileSystemTest, WriteAtomicCreatesAndReplacesWithoutLeavingTheTemporaryFile) {
    const std::string path = dir + "/save.dat";
    std::string error;
    EXPECT_FALSE(eng::fs::exists(path));
    ASSERT_TRUE(eng::fs::writeAtomic(path, bytesOf("a longer first version"), error)) << error;
    EXPECT_TRUE(eng::fs::exists(path));
    ASSERT_TRUE(eng::fs::writeAtomic(path, bytesOf("short"), error)) << error;
    EXPECT_EQ(content(path), "short");
    ASSERT_TRUE(eng::fs::writeAtomic(path, {}, error)) << error;
    EXPECT_EQ(content(path), "");
    EXPECT_FALSE(eng::fs::exists(path + ".tmp"));
}

TEST_F(FileSystemTest, CrashDuringWriteKeepsTheOldFile) {
    const std::string path = dir + "/save.dat";
    const std::vector<uint8_t> next = bytesOf("the new save content");
    // For the 20 bytes of the new content the crash comes after 0, 1, 10 and 20 bytes. At 20 the
    // temporary file is complete but has not yet taken the target's place, so the old save must
    // still be there.
    for (const size_t crashAfter : {size_t{0}, size_t{1}, next.size() / 2, next.size()}) {
        SCOPED_TRACE(crashAfter);
        std::string error;
        ASSERT_TRUE(eng::fs::writeAtomic(path, bytesOf("old save"), error)) << error;

        // Armed after the old save is written, since the fault fires once and would otherwise
        // spoil that write.
        eng::fs::setWriteFaultForTesting(crashAfter);
        EXPECT_FALSE(eng::fs::writeAtomic(path, next, error));
        EXPECT_NE(error.find("crash"), std::string::npos) << error;
        EXPECT_EQ(content(path), "old save");
        // What the crash left: the partial temporary file.
        EXPECT_EQ(content(path + ".tmp"), std::string(next.begin(), next.begin() + crashAfter));

        // The fault is one-shot, and the next save overwrites the leftover.
        ASSERT_TRUE(eng::fs::writeAtomic(path, next, error)) << error;
        EXPECT_EQ(content(path), "the new save content");
        EXPECT_FALSE(eng::fs::exists(path + ".tmp"));
    }
}

TEST_F(FileSystemTest, FailedWriteRemovesTheTemporaryFileAndKeepsTheTarget) {
    // A directory cannot be replaced by a file: the rename fails after the data was written.
    const std::string target = dir + "/occupied";
    // The inner folder gives the target some content, so the check below can show that the failed
    // save left it untouched.
    stdfs::create_directories(target + "/inner");
    std::string error;
    EXPECT_FALSE(eng::fs::writeAtomic(target, bytesOf("data"), error));
    EXPECT_NE(error.find(target), std::string::npos) << error;
    EXPECT_TRUE(stdfs::is_directory(target + "/inner"));
    // An ordinary failure cleans up after itself, unlike the simulated crash, which leaves its
    // partial file behind.
    EXPECT_FALSE(eng::fs::exists(target + ".tmp"));

    // Nowhere to create the temporary file.
    error.clear();
    // The error was emptied just before, so the text checked below comes from this call and not
    // from the failed rename.
    EXPECT_FALSE(eng::fs::writeAtomic(dir + "/missing/save.dat", bytesOf("data"), error));
    EXPECT_FALSE(error.empty());
}

// A caller can keep what it had: the buffer is neither cleared nor resized when the read fails.
TEST_F(FileSystemTest, ReadAllReportsAMissingFileAndLeavesTheBufferAlone) {
    std::vector<uint8_t> bytes{1, 2, 3};
    std::string error;
    EXPECT_FALSE(eng::fs::readAll(dir + "/nothing.dat", bytes, error));
    EXPECT_NE(error.find("nothing.dat"), std::string::npos) << error;
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(FileSystemTest, ReadAllReturnsEveryByte) {
    std::vector<uint8_t> big(100 * 1024);
    // Multiplying by 7, an odd number, steps through all 256 byte values before repeating, so
    // zeros and newlines are covered too.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    std::string error;
    ASSERT_TRUE(eng::fs::writeAtomic(dir + "/big.dat", big, error)) << error;
    // Starts with one byte in it to show that a successful read replaces the buffer; appending
    // would give 102401 bytes instead of 102400.
    std::vector<uint8_t> back{9};
    ASSERT_TRUE(eng::fs::readAll(dir + "/big.dat", back, error)) << error;
    EXPECT_EQ(back, big);
}

TEST_F(FileSystemTest, EnsureDirectoryCreatesParentsAndRefusesAFileInTheWay) {
    std::string error;
    const std::string nested = dir + "/a/b/c";
    EXPECT_TRUE(eng::fs::ensureDirectory(nested, error)) << error;
    EXPECT_TRUE(stdfs::is_directory(nested));
    // A directory that already exists counts as success, so callers need not check first.
    EXPECT_TRUE(eng::fs::ensureDirectory(nested, error)) << error;

    ASSERT_TRUE(eng::fs::writeAtomic(dir + "/file", bytesOf("x"), error)) << error;
    // An existing path is not enough, it has to be a directory. The next call has the file as a
    // parent, and its error must name the full path asked for.
    EXPECT_FALSE(eng::fs::ensureDirectory(dir + "/file", error));
    EXPECT_FALSE(eng::fs::ensureDirectory(dir + "/file/sub", error));
    EXPECT_NE(error.find("file/sub"), std::string::npos) << error;
}

// The longer first version shows that writeFile truncates, as its tail would otherwise end up
// between "one" and "two". Appending to a path that does not exist creates the file.
TEST_F(FileSystemTest, WriteFileReplacesAndAppendWholeAddsToTheEnd) {
    const std::string path = dir + "/f";
    std::string error;
    ASSERT_TRUE(eng::fs::writeFile(path, bytesOf("a longer first version"), error)) << error;
    ASSERT_TRUE(eng::fs::writeFile(path, bytesOf("one\n"), error)) << error;
    ASSERT_TRUE(eng::fs::appendWhole(path, bytesOf("two\n"), error)) << error;
    ASSERT_TRUE(eng::fs::appendWhole(dir + "/new", bytesOf("first\n"), error)) << error;
    EXPECT_EQ(content(path), "one\ntwo\n");
    EXPECT_EQ(content(dir + "/new"), "first\n");
}

// A full disk takes the open and refuses the bytes: that is an error, not a
// file taken for written.
TEST_F(FileSystemTest, WritesToAFullDeviceAreErrorsNamingThePath) {
    const std::string full = dir + "/full";
    ASSERT_EQ(::symlink("/dev/full", full.c_str()), 0);
    // Both ways of writing must report the failure with the same wording and the path in quotes.
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "appendWhole" : "writeFile");
        std::string error;
        const bool ok = append ? eng::fs::appendWhole(full, bytesOf("data"), error)
                               : eng::fs::writeFile(full, bytesOf("data"), error);
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find("cannot write '" + full + "'"), std::string::npos) << error;
    }
}

TEST_F(FileSystemTest, RemoveFileSaysWhetherItRemovedOne) {
    std::string error;
    ASSERT_TRUE(eng::fs::writeAtomic(dir + "/f", bytesOf("x"), error)) << error;
    EXPECT_TRUE(eng::fs::removeFile(dir + "/f"));
    EXPECT_FALSE(eng::fs::exists(dir + "/f"));
    // Nothing is left to remove, which gives false without an error text, so a caller cannot tell
    // a missing file from a failed removal by the result alone.
    EXPECT_FALSE(eng::fs::removeFile(dir + "/f"));
}

TEST_F(FileSystemTest, MoveAsideNumbersPastTheHighestAndDeletesOnlyTheOldestBeyondTheCap) {
    const std::string path = dir + "/save.dat";
    std::string error;
    // Copies a crash or an earlier version left, and names that only look alike.
    const std::vector<std::string> others{"save.dat.unreadable", "save.dat.unreadable-x", "save.dat.unreadable-3.tmp",
                                          "save.dat.unreadable-", "other.dat.unreadable-40"};
    // Each file holds its own name, so the last loop can tell that it was neither deleted nor
    // overwritten. Counting "other.dat.unreadable-40" would also push the next number to 41.
    for (const std::string& name : others) ASSERT_TRUE(eng::fs::writeAtomic(dir + "/" + name, bytesOf(name), error));
    ASSERT_TRUE(eng::fs::writeAtomic(path + ".unreadable-2", bytesOf("two"), error)) << error;
    ASSERT_TRUE(eng::fs::writeAtomic(path + ".unreadable-9", bytesOf("nine"), error)) << error;

    // By number, not by text: "-10" comes after "-9".
    struct Step {
        const char* content;
        std::string aside;
        std::vector<std::string> kept;  // content of -N for the numbers left, oldest first
    };
    // With 2 and 9 present the next number is 10, not the free 3. The cap of 2 then deletes number
    // 2 and keeps 9 and 10. The second move takes 11 and deletes 9.
    const Step steps[] = {
        {"first", path + ".unreadable-10", {"nine", "first"}},
        {"second", path + ".unreadable-11", {"first", "second"}},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.content);
        ASSERT_TRUE(eng::fs::writeAtomic(path, bytesOf(st.content), error)) << error;
        // Returns the new path on success and an empty string on failure.
        EXPECT_EQ(eng::fs::moveAside(path, "unreadable", 2, error), st.aside) << error;
        EXPECT_FALSE(eng::fs::exists(path));
        std::vector<std::string> kept;
        // Listed by rising number, which gives the oldest first, as the expected lists have it.
        for (const char* n : {"2", "9", "10", "11"})
            if (eng::fs::exists(path + ".unreadable-" + n)) kept.push_back(content(path + ".unreadable-" + n));
        EXPECT_EQ(kept, st.kept);
    }
    for (const std::string& name : others) EXPECT_EQ(content(dir + "/" + name), name);
}

// Covers a move that fails and a file that is not there. Both answer an empty string, and the
// error carries the system's text for the errno value.
TEST_F(FileSystemTest, MoveAsideThatFailsLeavesTheFileWhereItWas) {
    const std::string path = dir + "/save.dat";
    std::string error;
    ASSERT_TRUE(eng::fs::writeAtomic(path, bytesOf("bad"), error)) << error;
    eng::fs::setMoveAsideFaultForTesting(ENOSPC);
    EXPECT_EQ(eng::fs::moveAside(path, "unreadable", 3, error), "");
    EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
    EXPECT_EQ(content(path), "bad");
    EXPECT_FALSE(eng::fs::exists(path + ".unreadable-1"));

    error.clear();
    EXPECT_EQ(eng::fs::moveAside(dir + "/missing.dat", "unreadable", 3, error), "");
    EXPECT_NE(error.find(std::strerror(ENOENT)), std::string::npos) << error;
}

TEST_F(FileSystemTest, CanCreateFilesLeavesNothingBehindOrSaysWhyNot) {
    std::string reason;
    EXPECT_TRUE(eng::fs::canCreateFiles(dir, reason)) << reason;
    // Finding out may involve creating a file, so the directory must be empty again afterwards.
    EXPECT_TRUE(stdfs::is_empty(dir));
    EXPECT_FALSE(eng::fs::canCreateFiles(dir + "/missing", reason));
    EXPECT_EQ(reason, std::strerror(ENOENT));

    // Made read-only just now, because the checks above need to create files in the same
    // directory.
    gstest::ReadOnlyDir readOnly(dir);
    if (!readOnly.ok()) GTEST_SKIP() << "no way to make a directory read-only here";
    EXPECT_FALSE(eng::fs::canCreateFiles(dir, reason));
    EXPECT_EQ(reason, readOnly.reason());
}

// Sets or clears an environment variable for the test's lifetime.
class ScopedEnv {
public:
    // The old value is copied because the pointer from getenv may stop being valid once the
    // variable changes. A null value clears the variable, while an empty string sets it to empty,
    // and the path rules have a case for each.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Kept as a pointer and not copied, so the name must outlive the object; the callers pass
    // string literals.
    const char* name_;
    // Empty when the variable was not set, which lets the destructor clear it again instead of
    // leaving it set to an empty string.
    std::optional<std::string> old_;
};

// An absolute XDG_DATA_HOME wins. When it is unset, empty or relative, the path is built under
// .local/share in HOME, and with neither variable it falls back to the current directory. A null
// pointer in the table stands for an unset variable.
TEST(FileSystemDataPath, FollowsTheXdgRules) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data", "/home/u", "/data/app"},
        {nullptr, "/home/u", "/home/u/.local/share/app"},
        {"", "/home/u", "/home/u/.local/share/app"},
        {"relative/dir", "/home/u", "/home/u/.local/share/app"},  // relative values are ignored
        {nullptr, nullptr, "./app"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)"));
        // Both objects end with the loop body, so each case starts from the environment the
        // process had and not from the case before it.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(eng::fs::defaultPersistentDataPath("app"), c.expected);
    }
}

}  // namespace
