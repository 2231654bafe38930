#include "files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {
namespace {

// Temporary files are named ".<name>.kvtmp-XXXXXX" beside their target.
std::string tempPrefix(const std::string& path, std::string& folder)
{
    const auto slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return "." + name + ".kvtmp-";
}

void removeStaleTemps(const std::string& folder, const std::string& prefix)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    const std::time_t now = std::time(nullptr);
    while (dirent* e = readdir(dir)) {
        const std::string_view n(e->d_name);
        if (n.substr(0, prefix.size()) != prefix)
            continue;
        const std::string full = folder + "/" + e->d_name;
        struct stat st {};
        // A temporary file that another save is writing right now is young; leave those.
        if (lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > 60)
            unlink(full.c_str());
    }
    closedir(dir);
}

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

FileStamp stampOf(const struct stat& st)
{
    FileStamp s;
    s.device = std::uint64_t(st.st_dev);
    s.inode = std::uint64_t(st.st_ino);
    s.size = std::int64_t(st.st_size);
    s.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + std::int64_t(st.st_mtim.tv_nsec);
    return s;
}

} // namespace

bool fileStamp(const std::string& path, FileStamp& stamp)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    stamp = stampOf(st);
    return true;
}

std::string configFolder()
{
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        base = "/tmp";
    mkdir(base.c_str(), 0700);
    const std::string folder = base + "/Kvadrik";
    mkdir(folder.c_str(), 0700);
    return folder;
}

bool FileReplacement::prepare(const std::string& given, const std::string& bytes)
{
    discard();
    error_ = 0;
    struct stat st {};
    if (stat(given.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error_ = EISDIR;
        return false;
    }
    // A link to a regular file: replace the file it names and keep the link.
    target_ = given;
    if (lstat(given.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = realpath(given.c_str(), nullptr);
        if (!real) {
            error_ = errno;
            return false;
        }
        target_ = real;
        std::free(real);
    }
    const std::string prefix = tempPrefix(target_, folder_);
    removeStaleTemps(folder_, prefix);

    std::string temp = folder_ + "/" + prefix + "XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    temp_ = temp;
    // Keep the old file's permissions where there was one.
    fchmod(fd, lstat(target_.c_str(), &st) == 0 ? st.st_mode & 07777 : 0644);
    bool ok = writeAll(fd, bytes) && fsync(fd) == 0;
    if (!ok)
        error_ = errno;
    // The rename keeps the file, its size and its modification time: its stamp is known now.
    struct stat mine {};
    if (ok && fstat(fd, &mine) == 0)
        stamp_ = stampOf(mine);
    if (::close(fd) != 0 && ok) {
        error_ = errno;
        ok = false;
    }
    if (!ok)
        discard();
    return ok;
}

bool FileReplacement::commit()
{
    if (temp_.empty())
        return false;
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        error_ = errno;
        discard();
        return false;
    }
    temp_.clear();
    return true;
}

void FileReplacement::syncFolder() const
{
    if (const int dfd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        fsync(dfd);
        ::close(dfd);
    }
}

void FileReplacement::discard()
{
    if (!temp_.empty())
        unlink(temp_.c_str());
    temp_.clear();
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, FileStamp* written)
{
    FileReplacement replacement;
    if (!replacement.prepare(path, bytes) || !replacement.commit())
        return false;
    replacement.syncFolder();
    if (written)
        *written = replacement.stamp();
    return true;
}

bool readRegularFile(const std::string& path, std::string& bytes, std::size_t maxBytes, FileStamp* stamp)
{
    bytes.clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused just after.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // A file too long is refused before a byte of it is read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return false;
    }
    if (stamp)
        *stamp = stampOf(st);
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        // Files of /proc tell no size: the limit holds for what is read as well.
        if (n <= 0 || bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            if (n > 0)
                bytes.clear();
            return n == 0;
        }
        bytes.append(buf, static_cast<std::size_t>(n));
    }
}

} // namespace kv
