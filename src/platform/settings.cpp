#include "settings.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "files.h"

namespace kv {
namespace {

// ---------------------------------------------------------------------------------------------
// The ini format as QSettings writes and reads it: "[section]" lines, "key=value" lines, keys
// percent-escaped, values with C-like escapes, quoted where they hold ';', ',' or '=' or start or
// end with a blank; a ',' outside quotes makes a list, a ';' outside quotes starts a comment.

bool isHex(uint c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isOct(uint c) { return c >= '0' && c <= '7'; }
int hexValue(uint c) { return c <= '9' ? int(c - '0') : (c | 0x20) - 'a' + 10; }

QByteArray escapeKey(const QString& key)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (QChar qc : key) {
        const uint c = qc.unicode();
        if (c == '/') {
            out += '\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
                   || c == '.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(c >> shift) & 15];
        }
    }
    return out;
}

QString unescapeKey(const QByteArray& raw)
{
    QString out;
    const QString s = QString::fromUtf8(raw);
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s.at(i);
        if (c == u'\\') {
            out += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i + 1 >= s.size()) {
            out += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        int digits = 2;
        if (s.at(first) == u'U') {
            ++first;
            digits = 4;
        }
        bool ok = first + digits <= s.size();
        uint value = 0;
        for (int d = 0; ok && d < digits; ++d) {
            const uint h = s.at(first + d).unicode();
            ok = isHex(h);
            value = value * 16 + (ok ? uint(hexValue(h)) : 0);
        }
        if (!ok) {
            out += u'%';
            ++i;
            continue;
        }
        out += QChar(char16_t(value));
        i = first + digits;
    }
    return out;
}

QByteArray escapeValue(const QString& given)
{
    // A text that starts with '@' would read as a typed value: QSettings doubles the '@'.
    const QString s = given.startsWith(u'@') ? QStringLiteral("@") + given : given;
    QByteArray out;
    bool needsQuotes = false;
    bool escapeNextIfHex = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const uint c = s.at(i).unicode();
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        if (escapeNextIfHex && isHex(c)) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfHex = false;
        switch (c) {
        case 0: out += "\\0"; escapeNextIfHex = true; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '"':
        case '\\':
            out += '\\';
            out += char(c);
            break;
        default:
            if (c <= 0x1F) {
                out += "\\x" + QByteArray::number(c, 16);
                escapeNextIfHex = true;
            } else if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
                out += s.mid(i, 2).toUtf8();
                ++i;
            } else {
                out += QString(s.at(i)).toUtf8();
            }
        }
    }
    if (needsQuotes || (!out.isEmpty() && (out.front() == ' ' || out.back() == ' ')))
        out = '"' + out + '"';
    return out;
}

// The text a stored value stands for; nothing for a list or a typed value that is not text.
std::optional<QString> decodeValue(const QByteArray& raw)
{
    const QString s = QString::fromUtf8(raw);
    const qsizetype n = s.size();
    QString cur;
    bool isList = false, inQuotes = false, quoted = false;
    qsizetype keep = 0; // characters that trailing-blank removal must not touch
    auto skipBlanks = [&](qsizetype& i) {
        while (i < n && (s.at(i) == u' ' || s.at(i) == u'\t'))
            ++i;
    };
    auto chopBlanks = [&] {
        while (cur.size() > keep && (cur.back() == u' ' || cur.back() == u'\t'))
            cur.chop(1);
    };
    qsizetype i = 0;
    skipBlanks(i);
    while (i < n) {
        const uint c = s.at(i).unicode();
        if (c == '"') {
            inQuotes = !inQuotes;
            quoted = true;
            ++i;
            keep = cur.size();
            continue;
        }
        if (c == '\\') {
            if (++i >= n)
                break;
            const uint e = s.at(i++).unicode();
            switch (e) {
            case 'a': cur += u'\a'; break;
            case 'b': cur += u'\b'; break;
            case 'f': cur += u'\f'; break;
            case 'n': cur += u'\n'; break;
            case 'r': cur += u'\r'; break;
            case 't': cur += u'\t'; break;
            case 'v': cur += u'\v'; break;
            case 'x': {
                uint v = 0;
                bool any = false;
                while (i < n && isHex(s.at(i).unicode())) {
                    v = v * 16 + uint(hexValue(s.at(i++).unicode()));
                    any = true;
                }
                if (any)
                    cur += QChar(char16_t(v));
                break;
            }
            case '\n':
            case '\r':
                // A line continued on the next one.
                if (i < n && (s.at(i) == u'\n' || s.at(i) == u'\r') && s.at(i) != QChar(char16_t(e)))
                    ++i;
                break;
            default:
                if (isOct(e)) {
                    uint v = e - '0';
                    while (i < n && isOct(s.at(i).unicode()))
                        v = v * 8 + (s.at(i++).unicode() - '0');
                    cur += QChar(char16_t(v));
                } else {
                    cur += QChar(char16_t(e));
                }
            }
            keep = cur.size();
            continue;
        }
        if (c == ',' && !inQuotes) {
            if (!quoted)
                chopBlanks();
            isList = true;
            cur.clear();
            quoted = false;
            keep = 0;
            ++i;
            skipBlanks(i);
            continue;
        }
        cur += s.at(i++);
    }
    if (!inQuotes)
        chopBlanks();
    if (isList)
        return std::nullopt;
    if (cur.startsWith(u'@')) {
        auto typed = [&](const char* name) {
            return cur.startsWith(QLatin1String(name)) && cur.endsWith(u')');
        };
        if (cur.startsWith(QLatin1String("@@")))
            return cur.mid(1);
        if (cur == QLatin1String("@Invalid()"))
            return std::nullopt;
        if (typed("@ByteArray("))
            return cur.mid(11, cur.size() - 12);
        if (typed("@String("))
            return cur.mid(8, cur.size() - 9);
        for (const char* other : {"@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("})
            if (typed(other))
                return std::nullopt;
    }
    return cur;
}

QString normalisedPath(const QString& path)
{
    return path.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

// One logical line of the file, kept as it was read so that a save changes only its own lines.
struct IniLine {
    enum Kind { Other, Section, Entry };
    QByteArray raw; // without its line end
    Kind kind = Other;
    QString group;      // the group it belongs to ("" for General) or, for a section line, opens
    QString path;       // Entry: the key's full path
    QByteArray rawKey;  // Entry: the key as written
    QByteArray rawValue; // Entry: the value as written, without a trailing comment
};

std::vector<IniLine> parseIni(const QByteArray& data)
{
    std::vector<IniLine> lines;
    QString group;
    const qsizetype n = data.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        qsizetype equals = -1, comment = -1;
        bool inQuotes = false;
        while (i < n) {
            const char c = data.at(i);
            if ((c == '\n' || c == '\r') && !inQuotes)
                break;
            if (c == '\\') {
                i += 2;
                if (i < n && i - 1 < n && (data.at(i - 1) == '\r' || data.at(i - 1) == '\n')
                    && (data.at(i) == '\r' || data.at(i) == '\n') && data.at(i) != data.at(i - 1))
                    ++i;
                continue;
            }
            if (c == '"') {
                inQuotes = !inQuotes;
            } else if (c == '=' && equals < 0) {
                equals = i;
            } else if (c == ';' && !inQuotes) {
                comment = i;
                while (i < n && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                break;
            }
            ++i;
        }
        i = std::min(i, n);
        IniLine line;
        line.raw = data.mid(start, i - start);
        if (i < n && data.at(i) == '\r')
            ++i;
        if (i < n && data.at(i) == '\n')
            ++i;

        const qsizetype end = comment >= 0 ? comment : start + line.raw.size();
        const QByteArray content = data.mid(start, end - start).trimmed();
        if (content.startsWith('[')) {
            qsizetype close = content.indexOf(']');
            QString name = unescapeKey(content.mid(1, close < 0 ? -1 : close - 1));
            if (name.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
                name.clear();
            else if (name.compare(QLatin1String("%general"), Qt::CaseInsensitive) == 0)
                name = name.mid(1);
            group = name;
            line.kind = IniLine::Section;
            line.group = group;
        } else if (equals >= 0 && equals < end) {
            line.rawKey = data.mid(start, equals - start).trimmed();
            line.rawValue = data.mid(equals + 1, end - equals - 1);
            const QString key = unescapeKey(line.rawKey);
            line.path = normalisedPath(group.isEmpty() ? key : group + u'/' + key);
            line.group = group;
            // A key is looked for in the section of its path's first part only, so a path with
            // parts that stands in [General] is never found.
            const bool unreachable = group.isEmpty() && line.path.contains(u'/');
            if (!line.rawKey.isEmpty() && !line.path.isEmpty() && !unreachable)
                line.kind = IniLine::Entry;
        } else {
            line.group = group;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::optional<QString> lookUp(const std::vector<IniLine>& lines, const QString& path)
{
    // The last of several entries for one key is the one that counts.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->kind == IniLine::Entry && it->path == path)
            return decodeValue(it->rawValue);
    return std::nullopt;
}

bool isBlank(const QByteArray& raw) { return raw.trimmed().isEmpty(); }

void setIniValue(std::vector<IniLine>& lines, const QString& path, const QString& value)
{
    const QByteArray escaped = escapeValue(value);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->kind == IniLine::Entry && it->path == path) {
            it->rawValue = escaped;
            it->raw = it->rawKey + '=' + escaped;
            return;
        }
    }
    const qsizetype slash = path.indexOf(u'/');
    const QString group = slash < 0 ? QString() : path.left(slash);
    const QString key = slash < 0 ? path : path.mid(slash + 1);
    IniLine entry;
    entry.kind = IniLine::Entry;
    entry.group = group;
    entry.path = path;
    entry.rawKey = escapeKey(key);
    entry.rawValue = escaped;
    entry.raw = entry.rawKey + '=' + escaped;

    // After the last line of the group's last section, blank lines left before the next one.
    std::optional<std::size_t> sectionAt;
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].kind == IniLine::Section && lines[k].group == group)
            sectionAt = k;
    if (sectionAt) {
        std::size_t last = *sectionAt;
        for (std::size_t k = last + 1; k < lines.size() && lines[k].kind != IniLine::Section; ++k)
            if (!isBlank(lines[k].raw))
                last = k;
        lines.insert(lines.begin() + std::ptrdiff_t(last + 1), std::move(entry));
        return;
    }
    if (!lines.empty() && !isBlank(lines.back().raw))
        lines.push_back(IniLine{});
    IniLine section;
    section.kind = IniLine::Section;
    section.group = group;
    if (group.isEmpty())
        section.raw = "[General]";
    else if (group.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
        section.raw = "[%" + escapeKey(group) + ']';
    else
        section.raw = '[' + escapeKey(group) + ']';
    lines.push_back(std::move(section));
    lines.push_back(std::move(entry));
}

QByteArray serialise(const std::vector<IniLine>& lines)
{
    QByteArray out;
    for (const IniLine& l : lines) {
        out += l.raw;
        out += '\n';
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// The lock beside each file, "<file>.lock", made and honoured the way QLockFile does (the
// process id, its name and the host on three lines, and a flock() held while it is taken), so
// that another copy of the program, old or new, and this one never write the file at once.

constexpr int kLockWaitMs = 300;
constexpr int kRetryMs = 25;
// A lock file is filled right after it is made; an empty one older than this was left by a kill.
constexpr double kEmptyLockGraceSeconds = 0.2;
// QLockFile's own limit for a lock whose owner cannot be checked.
constexpr double kUncheckableLockSeconds = 30.0;

enum class LockState { Held, Busy, Impossible };

std::string hostName()
{
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0)
        return {};
    return buf;
}

std::string processName()
{
    std::string bytes;
    if (readRegularFile("/proc/self/comm", bytes)) {
        while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\0'))
            bytes.pop_back();
        return bytes;
    }
    return "kvadrik";
}

double secondsSince(const struct stat& st)
{
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return double(now.tv_sec - st.st_mtim.tv_sec) + double(now.tv_nsec - st.st_mtim.tv_nsec) / 1e9;
}

enum class Found { Gone, Busy, Foreign };

// What stands at the lock's place: a lock of a live owner (Busy), something that is no lock of
// ours to touch (Foreign), or nothing any more, a stale lock having been removed (Gone).
Found inspectLock(const std::string& lockPath)
{
    struct stat st {};
    if (lstat(lockPath.c_str(), &st) != 0)
        return errno == ENOENT ? Found::Gone : Found::Foreign;
    if (!S_ISREG(st.st_mode))
        return Found::Foreign; // a directory, FIFO, device or link: left alone
    const int fd = open(lockPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Found::Gone : Found::Foreign;
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_ino != st.st_ino) {
        close(fd);
        return Found::Busy; // replaced under us: look again next time
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        close(fd);
        return Found::Busy;
    }
    char buf[512] = {};
    const ssize_t got = pread(fd, buf, sizeof buf - 1, 0);
    const std::string text(buf, got > 0 ? std::size_t(got) : 0);
    std::vector<std::string> fields;
    for (std::size_t from = 0; from < text.size() && fields.size() < 3;) {
        const std::size_t nl = text.find('\n', from);
        fields.push_back(text.substr(from, nl == std::string::npos ? std::string::npos : nl - from));
        from = nl == std::string::npos ? text.size() : nl + 1;
    }
    const long pid = fields.empty() ? 0 : std::strtol(fields[0].c_str(), nullptr, 10);
    const double age = secondsSince(opened);
    bool stale;
    if (pid <= 0) {
        // Nobody holds it (its flock is free); a time in the future is a clock gone wrong.
        stale = age >= kEmptyLockGraceSeconds || age < 0;
    } else if (fields.size() >= 3 && fields[2] == hostName()) {
        const bool alive = pid != getpid() && (kill(pid_t(pid), 0) == 0 || errno == EPERM);
        stale = !alive || age >= kUncheckableLockSeconds;
    } else {
        stale = age >= kUncheckableLockSeconds;
    }
    if (stale) {
        struct stat again {};
        if (lstat(lockPath.c_str(), &again) == 0 && again.st_ino == opened.st_ino && again.st_dev == opened.st_dev)
            unlink(lockPath.c_str());
        close(fd);
        return Found::Gone;
    }
    close(fd);
    return Found::Busy;
}

LockState takeLock(const std::string& lockPath, int& fd)
{
    fd = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        fd = open(lockPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
                close(fd);
                fd = -1;
                return LockState::Busy;
            }
            const std::string text = std::to_string(getpid()) + "\n" + processName() + "\n" + hostName() + "\n";
            if (write(fd, text.data(), text.size()) < 0) {
                // An empty lock still locks; it only cannot be told from a stale one as early.
            }
            return LockState::Held;
        }
        if (errno != EEXIST)
            return LockState::Impossible; // a read-only or missing folder
        switch (inspectLock(lockPath)) {
        case Found::Gone: continue;
        case Found::Busy: return LockState::Busy;
        case Found::Foreign: return LockState::Impossible;
        }
    }
    return LockState::Busy;
}

void releaseLock(const std::string& lockPath, int fd)
{
    unlink(lockPath.c_str());
    close(fd);
}

// ---------------------------------------------------------------------------------------------
// Values saved but not yet on disk, per file. Kept on the heap and never destroyed, so that a
// process ending through exit() can still write them from its exit handler.

struct Pending {
    std::vector<std::pair<QString, QString>> values; // path, text, in the order they were saved
    std::optional<std::chrono::steady_clock::time_point> busySince;
};

struct Store {
    std::map<std::string, Pending> files;
    bool flushScheduled = false;
    bool exitHandlerInstalled = false;
};

Store& store()
{
    static Store* s = new Store;
    return *s;
}

std::string filePath(const QString& application)
{
    return configFolder() + "/" + application.toStdString() + ".conf";
}

enum class Outcome { Written, Busy, Impossible };

Outcome writePending(const std::string& path, Pending& pending)
{
    int fd = -1;
    const std::string lockPath = path + ".lock";
    switch (takeLock(lockPath, fd)) {
    case LockState::Busy: return Outcome::Busy;
    case LockState::Impossible: return Outcome::Impossible;
    case LockState::Held: break;
    }
    Outcome outcome = Outcome::Impossible;
    std::string bytes;
    struct stat st {};
    const bool read = readRegularFile(path, bytes);
    // A file we may not read is not replaced: its other values would be lost.
    if (read || (stat(path.c_str(), &st) != 0 && errno == ENOENT)) {
        std::vector<IniLine> lines = parseIni(QByteArray::fromStdString(bytes));
        for (const auto& [key, value] : pending.values)
            setIniValue(lines, key, value);
        if (writeFileAtomically(path, serialise(lines).toStdString()))
            outcome = Outcome::Written;
    }
    releaseLock(lockPath, fd);
    return outcome;
}

// One attempt at every file with values in memory; true when one of them waits for a lock that
// is still within its time.
bool attemptAll()
{
    bool waiting = false;
    const auto now = std::chrono::steady_clock::now();
    for (auto it = store().files.begin(); it != store().files.end();) {
        Pending& p = it->second;
        const Outcome o = writePending(it->first, p);
        if (o == Outcome::Written) {
            it = store().files.erase(it);
            continue;
        }
        if (o == Outcome::Busy) {
            if (!p.busySince)
                p.busySince = now;
            if (now - *p.busySince < std::chrono::milliseconds(kLockWaitMs))
                waiting = true;
            else
                p.busySince.reset(); // kept in memory until the next save
        } else {
            p.busySince.reset();
        }
        ++it;
    }
    return waiting;
}

void flushFromEventLoop()
{
    store().flushScheduled = false;
    if (attemptAll()) {
        store().flushScheduled = true;
        QTimer::singleShot(kRetryMs, QCoreApplication::instance(), flushFromEventLoop);
    }
}

void flushAtExit() { flushSettings(); }

} // namespace

int settingsLockWaitMs() { return kLockWaitMs; }

QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue)
{
    const QString path = normalisedPath(section + u'/' + key);
    const std::string file = filePath(application);
    if (auto it = store().files.find(file); it != store().files.end()) {
        // What this program saved goes to the file before the file is read, so that the file and
        // what the program sees agree; once, without waiting for a lock.
        if (writePending(file, it->second) == Outcome::Written) {
            store().files.erase(it);
            it = store().files.end();
        }
    }
    if (auto it = store().files.find(file); it != store().files.end()) {
        const auto& values = it->second.values;
        for (auto v = values.rbegin(); v != values.rend(); ++v)
            if (v->first == path)
                return v->second;
    }
    std::string bytes;
    if (!readRegularFile(file, bytes))
        return defaultValue;
    const std::optional<QString> value = lookUp(parseIni(QByteArray::fromStdString(bytes)), path);
    return value ? *value : defaultValue;
}

void SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value)
{
    Store& s = store();
    const QString path = normalisedPath(section + u'/' + key);
    auto& values = s.files[filePath(application)].values;
    bool replaced = false;
    for (auto& v : values)
        if (v.first == path) {
            v.second = value;
            replaced = true;
        }
    if (!replaced)
        values.emplace_back(path, value);
    if (!s.exitHandlerInstalled) {
        s.exitHandlerInstalled = true;
        std::atexit(flushAtExit);
    }
    // Outside a running event loop nothing would come back to write them later: now, then.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || QThread::currentThread()->loopLevel() == 0) {
        flushSettings();
        return;
    }
    // Every save of one event goes out together, right after it. A save also retries values
    // that an earlier save had to keep in memory.
    for (auto& [file, pending] : s.files)
        pending.busySince.reset();
    if (!s.flushScheduled) {
        s.flushScheduled = true;
        QTimer::singleShot(0, app, flushFromEventLoop);
    }
}

bool flushSettings()
{
    for (auto& [file, pending] : store().files)
        pending.busySince.reset();
    // Only here, with no event loop to come back to, is the wait spent on the spot.
    while (attemptAll()) {
        struct timespec pause {0, kRetryMs * 1000000L};
        nanosleep(&pause, nullptr);
    }
    return store().files.empty();
}

} // namespace kv
