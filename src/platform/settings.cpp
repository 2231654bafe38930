#include "settings.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QHash>
#include <QStringDecoder>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "files.h"

namespace kv {
namespace {

// ---------------------------------------------------------------------------------------------
// The ini format as QSettings writes and reads it: "[section]" lines, "key=value" lines, keys
// percent-escaped, values with C-like escapes, quoted where they hold ';', ',' or '=' or start or
// end with a blank; a ',' outside quotes makes a list, a ';' outside quotes starts a comment. A line
// end inside quotes, or right after a backslash, does not end the line: it runs on.

bool isHex(uint c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isOct(uint c) { return c >= '0' && c <= '7'; }
int hexValue(uint c) { return c <= '9' ? int(c - '0') : int((c | 0x20) - 'a' + 10); }
bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

QByteArray escapeKey(const QString& key)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (QChar qc : key) {
        const uint c = qc.unicode();
        if (c == '/') {
            out += '\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                   c == '.') {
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

QString unescapeKey(QByteArrayView raw)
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
        // The digits read as QSettings reads them (a sign or blanks pass as it lets them).
        bool ok = first + digits <= s.size();
        const ushort value = ok ? QStringView(s).sliced(first, digits).toUShort(&ok, 16) : 0;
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

// A text as the format writes it, so that it reads back as the same text.
QByteArray escapeText(const QString& s)
{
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
        case 0:
            out += "\\0";
            escapeNextIfHex = true;
            break;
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
            // A byte-order mark would be dropped by the reader's decoder where a value's text
            // starts, and half a surrogate pair has no UTF-8: both go as escapes.
            if (c <= 0x1F || c == 0xFEFF ||
                (s.at(i).isSurrogate() &&
                 !(s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()))) {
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

// A text value: one that starts with '@' would read as a typed value, so QSettings doubles the '@'.
QByteArray escapeValue(const QString& text)
{
    return escapeText(text.startsWith(u'@') ? QStringLiteral("@") + text : text);
}

// What a value as written holds before its '@' forms are told apart: one text, or a list of them.
struct Items {
    QStringList texts;
    bool list = false;
};

// Reads a value exactly as QSettings does: blanks around an unquoted text dropped, escapes and
// quotes undone, a ',' outside quotes starting the next text of a list.
Items unescapeItems(QByteArrayView s)
{
    static const char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                       {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    Items r;
    QString cur;
    // One decoder for the whole value: a character cut short at the end of the value is dropped.
    QStringDecoder toUtf16(QStringDecoder::Utf8);
    bool inQuotes = false, quoted = false;
    qsizetype keep = 0; // characters that trailing-blank removal must not touch
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        keep = cur.size();
    };
    auto chopBlanks = [&] {
        while (cur.size() > keep && (cur.back() == u' ' || cur.back() == u'\t'))
            cur.chop(1);
    };
    // A backslash, a hex or an octal escape at the very end keeps the blanks before it.
    bool endedInEscape = false;
    skipBlanks();
    while (i < n && !endedInEscape) {
        const char c = s[i];
        if (c == '\\') {
            if (++i >= n) {
                endedInEscape = true;
                break;
            }
            const char e = s[i++];
            bool mapped = false;
            for (const auto& pair : kEscapes)
                if (e == pair[0]) {
                    cur += QLatin1Char(pair[1]);
                    mapped = true;
                }
            const bool hex = e == 'x' && i < n && isHex(uchar(s[i]));
            if (hex || (!mapped && isOct(uchar(e)))) {
                char16_t v = hex ? 0 : char16_t(e - '0');
                while (i < n && (hex ? isHex(uchar(s[i])) : isOct(uchar(s[i]))))
                    v = char16_t(hex ? (v << 4) + hexValue(uchar(s[i++])) : (v << 3) + (s[i++] - '0'));
                cur += QChar(v);
                endedInEscape = i >= n;
            } else if (e == 'x' && i >= n) {
                endedInEscape = true;
            } else if (!mapped && isLineEnd(e) && i < n && isLineEnd(s[i]) && s[i] != e) {
                ++i; // an escaped line end of two characters
            }
            // Any other character after a backslash is dropped.
            keep = cur.size();
            continue;
        }
        if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
            continue;
        }
        if (c == ',' && !inQuotes) {
            if (!quoted)
                chopBlanks();
            r.list = true;
            r.texts.push_back(cur);
            cur.clear();
            quoted = false;
            ++i;
            skipBlanks();
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && s[j] != '\\' && s[j] != '"' && s[j] != ',')
            ++j;
        cur += toUtf16(s.sliced(i, j - i));
        i = j;
    }
    if (!quoted && !endedInEscape)
        chopBlanks();
    r.texts.push_back(cur);
    return r;
}

// The number of arguments QSettings finds in "@Rect(1 2 3 4)" and its kin.
qsizetype typedArguments(const QString& s, qsizetype open)
{
    qsizetype count = 0;
    for (qsizetype k = open + 1; k < s.size(); ++k)
        count += s.at(k) == u' ' || s.at(k) == u')';
    return count;
}

// The text a value stands for; nothing for a list or a typed value that is not text.
std::optional<QString> textOf(const Items& items)
{
    if (items.list)
        return std::nullopt;
    const QString& s = items.texts.front();
    if (!s.startsWith(u'@'))
        return s;
    if (s.endsWith(u')')) {
        auto starts = [&](const char* name) { return s.startsWith(QLatin1String(name)); };
        if (starts("@ByteArray("))
            return QString::fromUtf8(s.mid(11, s.size() - 12).toLatin1());
        if (starts("@String("))
            return s.mid(8, s.size() - 9);
        if (starts("@Variant(") || starts("@DateTime("))
            return std::nullopt;
        if ((starts("@Rect(") && typedArguments(s, 5) == 4) || (starts("@Size(") && typedArguments(s, 5) == 2) ||
            (starts("@Point(") && typedArguments(s, 6) == 2))
            return std::nullopt;
        if (s == QLatin1String("@Invalid()"))
            return std::nullopt;
    }
    if (s.startsWith(QLatin1String("@@")))
        return s.mid(1);
    return s;
}

// A value written anew so that it reads back as the same texts.
QByteArray escapeItems(const Items& items)
{
    QByteArray out;
    for (qsizetype k = 0; k < items.texts.size(); ++k) {
        if (k > 0)
            out += ", ";
        out += escapeText(items.texts.at(k));
    }
    return out;
}

QString normalisedPath(const QString& path) { return path.split(u'/', Qt::SkipEmptyParts).join(u'/'); }

// One logical line from `from`: where it ends (before its line end), where the next one begins,
// the first '=' outside quotes and where a comment starts (a ';' outside quotes), -1 for none.
struct Scan {
    qsizetype end = 0;
    qsizetype next = 0;
    qsizetype equals = -1;
    qsizetype comment = -1;
};

Scan scanLine(QByteArrayView data, qsizetype from)
{
    Scan s;
    const qsizetype n = data.size();
    qsizetype i = from;
    bool inQuotes = false;
    while (i < n) {
        const char c = data[i];
        if (isLineEnd(c) && !inQuotes)
            break;
        if (c == '\\') {
            // The next character is taken as it is; an escaped line end of two characters whole.
            i += 2;
            if (i < n && isLineEnd(data[i - 1]) && isLineEnd(data[i]) && data[i] != data[i - 1])
                ++i;
            continue;
        }
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == '=' && !inQuotes && s.equals < 0) {
            s.equals = i;
        } else if (c == ';' && !inQuotes) {
            s.comment = i;
            while (i < n && !isLineEnd(data[i]))
                ++i;
            break;
        }
        ++i;
    }
    s.end = i = std::min(i, n);
    if (i < n && data[i] == '\r')
        ++i;
    if (i < n && data[i] == '\n')
        ++i;
    s.next = i;
    return s;
}

// A settings file as read, line by line, so that a save changes only its own lines and keeps
// everything else (comments, order, other programs' keys) as it was.
struct IniLine {
    enum Kind : std::uint8_t { Other, Section, Entry };
    Kind kind = Other;
    bool changed = false;    // `text` replaces the line as read
    std::uint32_t group = 0; // the group it belongs to or, for a section line, opens
    qsizetype begin = 0;     // the line as read, without its line end
    qsizetype end = 0;
    qsizetype next = 0;     // its line end runs to here
    qsizetype equals = -1;  // the '=' that ends the key
    qsizetype valueEnd = 0; // the value ends here, before a comment
    QByteArray text;
};

struct IniFile {
    QByteArray bytes;
    bool byteOrderMark = false;
    // The last line runs to the end of the file in a way that a line end would not close (an open
    // quote, a backslash): whatever came after it would be read as part of it.
    bool openEnd = false;
    std::vector<QString> groups{QString()}; // group 0 is General
    std::vector<bool> reachable{true};      // a section named "" holds keys no path reaches
    std::vector<IniLine> lines;
    QHash<QString, std::uint32_t> lastEntry; // path -> the entry line that counts (the last one)

    QByteArrayView view(qsizetype from, qsizetype to) const { return QByteArrayView(bytes).sliced(from, to - from); }
    QByteArrayView line(const IniLine& l) const { return l.changed ? QByteArrayView(l.text) : view(l.begin, l.end); }
    QByteArrayView key(const IniLine& l) const { return view(l.begin, l.equals).trimmed(); }
    QByteArrayView value(const IniLine& l) const { return view(l.equals + 1, l.valueEnd); }
    std::uint32_t groupIndex(const QString& name, bool canBeReached)
    {
        QHash<QString, std::uint32_t>& known = canBeReached ? reachableGroups : unreachableGroups;
        if (const auto it = known.constFind(name); it != known.constEnd())
            return *it;
        groups.push_back(name);
        reachable.push_back(canBeReached);
        known.insert(name, std::uint32_t(groups.size() - 1));
        return std::uint32_t(groups.size() - 1);
    }
    QHash<QString, std::uint32_t> reachableGroups{{QString(), 0}};
    QHash<QString, std::uint32_t> unreachableGroups;
};

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

IniFile parseIni(QByteArray bytes)
{
    IniFile f;
    f.bytes = std::move(bytes);
    const QByteArrayView data(f.bytes);
    qsizetype i = 0;
    if (data.startsWith(kByteOrderMark)) {
        f.byteOrderMark = true;
        i = 3;
    }
    std::uint32_t group = 0;
    while (i < data.size()) {
        const Scan s = scanLine(data, i);
        IniLine line;
        line.begin = i;
        line.end = s.end;
        line.next = s.next;
        line.valueEnd = s.comment >= 0 ? s.comment : s.end;
        // Only blanks, tabs and line ends before a '[' leave it a section line (not \f or \v).
        QByteArrayView content = data.sliced(i, line.valueEnd - i);
        while (!content.empty() && (content.front() == ' ' || content.front() == '\t' || isLineEnd(content.front())))
            content = content.sliced(1);
        if (content.startsWith('[')) {
            const qsizetype close = content.indexOf(']');
            const QByteArrayView name = (close < 0 ? content.sliced(1) : content.sliced(1, close - 1)).trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                group = 0;
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                group = f.groupIndex(QString::fromLatin1(name.sliced(1)), true);
            else
                group = f.groupIndex(unescapeKey(name), !name.isEmpty());
            line.kind = IniLine::Section;
        } else if (s.equals >= 0 && s.equals < line.valueEnd) {
            line.equals = s.equals;
            const QString& groupName = f.groups[group];
            const QString key = unescapeKey(f.key(line));
            // As QSettings keeps it: a path with an empty part ("a//b", "a/") is never looked up.
            const QString path = groupName.isEmpty() ? key : groupName + u'/' + key;
            // A key is looked for in the section of its path's first part only, so a path with
            // parts that stands in [General] is never found.
            const bool unreachable =
                !f.reachable[group] || (group == 0 && path.contains(u'/')) || path != normalisedPath(path);
            if (!path.isEmpty() && !unreachable) {
                line.kind = IniLine::Entry;
                f.lastEntry.insert(path, std::uint32_t(f.lines.size()));
            }
        }
        line.group = group;
        f.lines.push_back(line);
        i = s.next;
    }
    if (!f.lines.empty() && f.lines.back().end == data.size()) {
        const IniLine& last = f.lines.back();
        const QByteArray probe = f.view(last.begin, last.end).toByteArray() + '\n';
        f.openEnd = scanLine(probe, 0).end != probe.size() - 1;
    }
    return f;
}

std::optional<QString> lookUp(const IniFile& f, const QString& path)
{
    const auto it = f.lastEntry.constFind(path);
    if (it == f.lastEntry.constEnd())
        return std::nullopt;
    return textOf(unescapeItems(f.value(f.lines[*it])));
}

QByteArray sectionLine(const QString& group)
{
    if (group.isEmpty())
        return "[General]";
    if (group.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
        return "[%" + escapeKey(group) + ']';
    return '[' + escapeKey(group) + ']';
}

// A last line that runs to the end of the file is written anew from what was read of it, so that
// the lines a save adds after it stand on their own: an entry keeps its key and its value (escaped
// as a save escapes it), a section line its name; anything else reads as nothing and is dropped.
void closeOpenEnd(IniFile& f)
{
    if (!f.openEnd)
        return;
    f.openEnd = false;
    IniLine& last = f.lines.back();
    if (last.kind == IniLine::Section) {
        last.text = sectionLine(f.groups[last.group]);
    } else if (last.equals >= 0 && !f.key(last).isEmpty()) {
        last.text = escapeKey(unescapeKey(f.key(last))) + '=' + escapeItems(unescapeItems(f.value(last)));
    } else {
        f.lines.pop_back();
        return;
    }
    last.changed = true;
}

bool isBlank(const IniFile& f, const IniLine& l) { return f.line(l).trimmed().isEmpty(); }

// Saves `values` (path, text) into the file: a key it holds is changed where it counts, a new key
// goes after the last line of its group's last section (or into a new section at the end).
void setIniValues(IniFile& f, const std::vector<std::pair<QString, QString>>& values)
{
    closeOpenEnd(f);
    std::vector<std::pair<QString, std::vector<IniLine>>> added; // per group, in the order saved
    for (const auto& [path, value] : values) {
        if (const auto it = f.lastEntry.constFind(path); it != f.lastEntry.constEnd()) {
            IniLine& line = f.lines[*it];
            line.text = f.key(line).toByteArray() + '=' + escapeValue(value);
            line.changed = true;
            continue;
        }
        const qsizetype slash = path.indexOf(u'/');
        const QString group = slash < 0 ? QString() : path.left(slash);
        IniLine entry;
        entry.kind = IniLine::Entry;
        entry.changed = true;
        entry.text = escapeKey(slash < 0 ? path : path.mid(slash + 1)) + '=' + escapeValue(value);
        auto g = std::find_if(added.begin(), added.end(), [&](const auto& a) { return a.first == group; });
        if (g == added.end())
            g = added.insert(added.end(), {group, {}});
        g->second.push_back(std::move(entry));
    }
    for (auto& [group, entries] : added) {
        std::optional<std::size_t> sectionAt;
        for (std::size_t k = 0; k < f.lines.size(); ++k)
            if (f.lines[k].kind == IniLine::Section && f.lines[k].group < f.groups.size() &&
                f.reachable[f.lines[k].group] && f.groups[f.lines[k].group] == group)
                sectionAt = k;
        if (sectionAt) {
            // After the section's last line, blank lines left before the next one.
            std::size_t last = *sectionAt;
            for (std::size_t k = last + 1; k < f.lines.size() && f.lines[k].kind != IniLine::Section; ++k)
                if (!isBlank(f, f.lines[k]))
                    last = k;
            f.lines.insert(f.lines.begin() + std::ptrdiff_t(last + 1), entries.begin(), entries.end());
            continue;
        }
        if (!f.lines.empty() && !isBlank(f, f.lines.back())) {
            IniLine blank;
            blank.changed = true;
            f.lines.push_back(blank);
        }
        IniLine section;
        section.kind = IniLine::Section;
        section.changed = true;
        section.text = sectionLine(group);
        f.lines.push_back(std::move(section));
        f.lines.insert(f.lines.end(), entries.begin(), entries.end());
    }
}

QByteArray serialise(const IniFile& f)
{
    QByteArray out;
    out.reserve(f.bytes.size() + 256);
    if (f.byteOrderMark)
        out += kByteOrderMark;
    for (const IniLine& l : f.lines) {
        out += f.line(l);
        // Each line keeps its own line end: after "\<CR>" another kind of line end could join the
        // next line to it.
        if (l.next > l.end)
            out += f.view(l.end, l.next);
        else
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
// At the program's end a taken lock, and a disk slow to take the file, are waited for this long in
// all: a busy disk takes seconds, and another copy holds the lock for milliseconds per save.
constexpr int kEndWaitMs = 10'000;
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

const char* const kLockHeld = "another copy of the program holds the lock";
const char* const kNoLock = "something other than a lock stands in the place of its lock";

// What stands at the lock's place: a lock of a live owner (Busy), something that is no lock of
// ours to touch (Foreign, `why` tells what), or nothing any more, a stale lock having been removed
// (Gone).
Found inspectLock(const std::string& lockPath, std::string& why)
{
    struct stat st {};
    if (lstat(lockPath.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return errno == ENOENT ? Found::Gone : Found::Foreign;
    }
    why = kNoLock;
    if (!S_ISREG(st.st_mode))
        return Found::Foreign; // a directory, FIFO, device or link: left alone
    const int fd = open(lockPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return errno == ENOENT ? Found::Gone : Found::Foreign;
    }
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

// Whether the lock is taken now, without taking it (Held: it is free to take), so that a save that
// would wait for it prepares nothing.
LockState lockState(const std::string& lockPath, std::string& why)
{
    switch (inspectLock(lockPath, why)) {
    case Found::Gone: return LockState::Held;
    case Found::Busy: why = kLockHeld; return LockState::Busy;
    case Found::Foreign: break;
    }
    return LockState::Impossible;
}

LockState takeLock(const std::string& lockPath, int& fd, std::string& why)
{
    fd = -1;
    why = kLockHeld;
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
        if (errno != EEXIST) {
            why = std::strerror(errno); // a read-only or missing folder
            return LockState::Impossible;
        }
        switch (inspectLock(lockPath, why)) {
        case Found::Gone: continue;
        case Found::Busy: why = kLockHeld; return LockState::Busy;
        case Found::Foreign: return LockState::Impossible;
        }
    }
    why = kLockHeld;
    return LockState::Busy;
}

void releaseLock(const std::string& lockPath, int fd)
{
    unlink(lockPath.c_str());
    close(fd);
}

// ---------------------------------------------------------------------------------------------
// A file's content as last read or written, with the stamp of that version: read and parsed again
// only when the file has changed. The window thread and the writer keep one set each.

struct Parsed {
    FileStamp stamp;
    IniFile ini;
};
using ParsedFiles = std::map<std::string, Parsed>;

enum class Outcome { Written, Busy, Impossible };

// A settings file longer than this is not read, as if it could not be, nor written: no store of
// ours comes near it, and reading and parsing it on every look-up would hold the window thread up.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// The file's content now; nothing when it cannot be read (missing, not a regular file, too long).
// The parse is kept in `parsed` and used again for as long as the file stays the same.
const IniFile* currentFile(const std::string& path, ParsedFiles& parsed)
{
    FileStamp now;
    if (!fileStamp(path, now)) {
        parsed.erase(path);
        return nullptr;
    }
    if (auto it = parsed.find(path); it != parsed.end() && it->second.stamp == now)
        return &it->second.ini;
    std::string bytes;
    FileStamp stamp;
    if (!readRegularFile(path, bytes, kMaxFileBytes, &stamp)) {
        parsed.erase(path);
        return nullptr;
    }
    Parsed& p = parsed[path];
    p.stamp = stamp;
    p.ini = parseIni(QByteArray::fromStdString(bytes));
    return &p.ini;
}

static_assert(kMaxFileBytes == 1 << 20, "the reasons below name the limit");

// The file as it is now, for a save to go into: its bytes, or nothing when there is no file yet.
// False, with the reason in `why`, for a file that may not be replaced: its other values would be
// lost, or it is none of ours.
bool readForSave(const std::string& path, std::optional<std::string>& bytes, FileStamp& stamp, std::string& why)
{
    bytes.reset();
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return errno == ENOENT;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        return false;
    }
    if (std::uint64_t(st.st_size) > kMaxFileBytes) {
        why = "it is longer than 1 MiB";
        return false;
    }
    std::string read;
    errno = 0;
    if (!readRegularFile(path, read, kMaxFileBytes, &stamp)) {
        why = errno ? std::strerror(errno) : "it cannot be read";
        return false;
    }
    bytes = std::move(read);
    return true;
}

// Another copy of the program may save between the read and the rename: the save is then merged
// again into what that copy wrote, this many times before it counts as waiting for the lock.
constexpr int kMergeTries = 3;

// One save on disk: `values` (path, text) go into the file. The lock is held only while the file
// is checked to hold still what the values were merged into and the new file is renamed over it;
// the new file is written and flushed to disk before, without the lock, so that another copy is
// never held up by this one's disk. `written` receives the parse of what was written, which is
// what the next look-up reads; `why` tells why a save was not written.
Outcome writeValues(const std::string& path, const std::vector<std::pair<QString, QString>>& values,
                    ParsedFiles& parsed, std::optional<Parsed>& written, std::string& why)
{
    const std::string lockPath = path + ".lock";
    for (int attempt = 0; attempt < kMergeTries; ++attempt) {
        switch (lockState(lockPath, why)) {
        case LockState::Busy: return Outcome::Busy;
        case LockState::Impossible: return Outcome::Impossible;
        case LockState::Held: break;
        }
        std::optional<std::string> before;
        FileStamp stamp;
        if (!readForSave(path, before, stamp, why))
            return Outcome::Impossible;
        IniFile ini;
        if (before) {
            auto it = parsed.find(path);
            if (it == parsed.end() || !(it->second.stamp == stamp))
                it = parsed.insert_or_assign(path, Parsed{stamp, parseIni(QByteArray::fromStdString(*before))}).first;
            ini = it->second.ini;
        }
        setIniValues(ini, values);
        QByteArray bytes = serialise(ini);
        // A file over the limit would read as nothing at the next start, and no later save would
        // go into it: a save that would make it that long is not written, and its values stay in
        // memory as they do for a file that cannot be read.
        if (std::size_t(bytes.size()) > kMaxFileBytes) {
            why = "it would grow longer than 1 MiB";
            return Outcome::Impossible;
        }
        FileReplacement replacement;
        if (!replacement.prepare(path, bytes.toStdString())) {
            why = replacement.error() == EISDIR ? "it is not a regular file" : std::strerror(replacement.error());
            return Outcome::Impossible;
        }
        int fd = -1;
        switch (takeLock(lockPath, fd, why)) {
        case LockState::Busy: return Outcome::Busy;
        case LockState::Impossible: return Outcome::Impossible;
        case LockState::Held: break;
        }
        // Still the version read (its stamp), or still no file: nobody replaced it meanwhile.
        FileStamp nowStamp;
        struct stat st {};
        const bool same =
            before ? fileStamp(path, nowStamp) && nowStamp == stamp : stat(path.c_str(), &st) != 0 && errno == ENOENT;
        const bool renamed = same && replacement.commit();
        releaseLock(lockPath, fd);
        if (renamed) {
            replacement.syncFolder();
            written = Parsed{replacement.stamp(), parseIni(std::move(bytes))};
            parsed[path] = *written;
            return Outcome::Written;
        }
        if (same) {
            why = std::strerror(replacement.error());
            return Outcome::Impossible;
        }
    }
    why = kLockHeld;
    return Outcome::Busy;
}

// ---------------------------------------------------------------------------------------------
// The writer: a thread of the store's own writes each file, waits until the disk has it and puts it
// in place under the file's lock, so that a disk busy with something else (its flush then takes a
// few hundred milliseconds) never holds the window thread up. Files are written one at a time, in
// the order they were handed over; what became of each is handed back.

struct Job {
    std::string file;
    std::vector<std::pair<QString, QString>> values; // path, text
    std::uint64_t upTo = 0;                          // the newest save among them
};

struct Done {
    std::string file;
    std::uint64_t upTo = 0;
    Outcome outcome = Outcome::Impossible;
    std::optional<Parsed> written;
    std::string why; // why it was not written
};

void collect();

// The event that has the window thread collect what the writer did.
QEvent::Type collectEvent()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class Writer {
public:
    // `notify`, when given, has collect() called on its thread once something is done.
    void hand(Job job, QObject* notify)
    {
        const std::lock_guard lock(mutex_);
        if (!started_) {
            started_ = true;
            std::thread([this] { run(); }).detach();
        }
        if (notify)
            notify_ = notify;
        jobs_.push_back(std::move(job));
        wake_.notify_one();
    }

    std::vector<Done> takeDone()
    {
        const std::lock_guard lock(mutex_);
        notified_ = false;
        return std::exchange(done_, {});
    }

    // Until everything handed over is on disk (or found impossible for now).
    void waitIdle()
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return jobs_.empty() && !working_; });
    }

    // The same, for a disk that may never finish: false when `deadline` came first.
    bool waitIdleUntil(std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock lock(mutex_);
        return idle_.wait_until(lock, deadline, [this] { return jobs_.empty() && !working_; });
    }

private:
    void run()
    {
        ParsedFiles parsed;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !jobs_.empty(); });
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            working_ = true;
            lock.unlock();
            Done done{job.file, job.upTo, Outcome::Impossible, std::nullopt, {}};
            done.outcome = writeValues(job.file, job.values, parsed, done.written, done.why);
            lock.lock();
            working_ = false;
            done_.push_back(std::move(done));
            if (notify_ && !notified_) {
                notified_ = true;
                // A plain posted event: unlike a queued call, it does not make Qt adopt this
                // thread, whose thread record would be left behind at exit.
                QCoreApplication::postEvent(notify_, new QEvent(collectEvent()));
            }
            if (jobs_.empty())
                idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    std::vector<Done> done_;
    bool started_ = false;
    bool working_ = false;
    bool notified_ = false;
    QObject* notify_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Values saved but not yet on disk, per file, kept by the window thread. Kept on the heap and
// never destroyed (the writer too), so that a process ending through exit() can still write them
// from its exit handler.

struct Value {
    QString path;
    QString text;
    std::uint64_t version = 0; // of the save that set it last
};

struct Pending {
    std::vector<Value> values; // in the order first saved
    std::optional<std::chrono::steady_clock::time_point> busySince;
    bool writing = false; // with the writer now
    bool wanted = false;  // to go to the writer at the next round (once it is done, if writing)
    bool oneTry = false;  // a look-up's try: a taken lock is not waited for
    std::string why;      // why the values could not be written, once they could not
    bool told = false;    // said on the terminal; not again until the file is written
};

struct Store {
    std::map<std::string, Pending> files;
    ParsedFiles parsed;
    std::uint64_t saves = 0;
    std::uint64_t savesAtEnd = 0; // the saves made before the last flushSettings()
    bool flushScheduled = false;
    bool exitHandlerInstalled = false;
};

Store& store()
{
    static Store* s = new Store;
    return *s;
}

Writer& writer()
{
    static Writer* w = new Writer;
    return *w;
}

std::string filePath(const QString& application) { return configFolder() + "/" + application.toStdString() + ".conf"; }

bool inEventLoop()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread() && QThread::currentThread()->loopLevel() > 0;
}

// Where the writer reports back: an object of the window thread.
QObject* receiver()
{
    class Receiver final : public QObject {
        bool event(QEvent* e) override
        {
            if (e->type() != collectEvent())
                return QObject::event(e);
            collect();
            return true;
        }
    };
    static QObject* r = new Receiver;
    return r;
}

void hand(const std::string& file, Pending& p, bool oneTry)
{
    Job job{file, {}, 0};
    for (const Value& v : p.values) {
        job.values.emplace_back(v.path, v.text);
        job.upTo = std::max(job.upTo, v.version);
    }
    p.writing = true;
    p.wanted = false;
    p.oneTry = oneTry;
    writer().hand(std::move(job), inEventLoop() ? receiver() : nullptr);
}

struct Taken {
    bool retry = false; // a file waits for its lock, within its time
    bool again = false; // a file was wanted again while it was being written
};

// How long a taken lock is waited for, and whether values that stay in memory are told.
struct Patience {
    // Until when a taken lock is tried again; none: kLockWaitMs from the first try.
    std::optional<std::chrono::steady_clock::time_point> until;
    bool tell = true;
};

// Values kept in memory are said on the terminal once, the first time, until they are written.
void tell(const std::string& file, Pending& p, const char* consequence)
{
    if (p.told)
        return;
    p.told = true;
    std::fprintf(stderr, "kvadrik: cannot save the settings to %s: %s; %s\n", file.c_str(), p.why.c_str(), consequence);
    std::fflush(stderr);
}

// Takes in what the writer has done: values on disk leave memory (unless saved again meanwhile).
Taken takeDone(const Patience& patience = {})
{
    Taken t;
    Store& s = store();
    const auto now = std::chrono::steady_clock::now();
    for (Done& d : writer().takeDone()) {
        const auto it = s.files.find(d.file);
        if (it == s.files.end())
            continue;
        Pending& p = it->second;
        p.writing = false;
        const bool wantedMeanwhile = p.wanted;
        if (d.written)
            s.parsed[d.file] = std::move(*d.written);
        bool kept = false;
        switch (d.outcome) {
        case Outcome::Written:
            std::erase_if(p.values, [&](const Value& v) { return v.version <= d.upTo; });
            p.busySince.reset();
            p.told = false;
            break;
        case Outcome::Busy:
            if (p.oneTry)
                break;
            if (!p.busySince)
                p.busySince = now;
            if (patience.until ? now >= *patience.until
                               : now - *p.busySince >= std::chrono::milliseconds(kLockWaitMs)) {
                p.busySince.reset(); // kept in memory until the next save
                kept = true;
            } else {
                p.wanted = true;
                t.retry = true;
            }
            break;
        case Outcome::Impossible:
            p.busySince.reset();
            kept = true;
            break;
        }
        if (d.outcome != Outcome::Written)
            p.why = d.why;
        if (kept && patience.tell && !p.values.empty())
            tell(d.file, p, "kept in memory and tried again at the next save and at the end");
        if (p.values.empty())
            s.files.erase(it);
        else if (wantedMeanwhile)
            t.again = true;
    }
    return t;
}

void flushFromEventLoop();

void schedule(int ms)
{
    Store& s = store();
    if (s.flushScheduled)
        return;
    s.flushScheduled = true;
    QTimer::singleShot(ms, QCoreApplication::instance(), flushFromEventLoop);
}

// What the writer has done, taken in; within a running event loop the store comes back for what is
// left: a file saved to while it was written at once, a lock still taken shortly.
void collect()
{
    const Taken t = takeDone();
    if (!inEventLoop())
        return;
    if (t.again)
        schedule(0);
    else if (t.retry)
        schedule(kRetryMs);
}

// Every file wanted goes to the writer; one it is writing now stays wanted and goes once it is done.
void flushFromEventLoop()
{
    Store& s = store();
    s.flushScheduled = false;
    collect();
    for (auto& [file, pending] : s.files)
        if (pending.wanted && !pending.writing)
            hand(file, pending, false);
}

// Writes every value in memory, after what the writer has now, waiting for a taken lock as long as
// `patience` says; true when nothing is left in memory. A disk that has not taken a file by
// `deadline` is given up on: the file stays in memory.
bool flush(const Patience& patience, std::chrono::steady_clock::time_point deadline)
{
    Store& s = store();
    // What the writer has now goes first: what was saved after it is written after it.
    if (!writer().waitIdleUntil(deadline))
        return false;
    takeDone(patience);
    for (auto& [file, pending] : s.files) {
        pending.busySince.reset();
        pending.wanted = true;
    }
    for (;;) {
        for (auto& [file, pending] : s.files)
            if (pending.wanted)
                hand(file, pending, false);
        if (!writer().waitIdleUntil(deadline))
            return false;
        // Only here, with no event loop to come back to, is a taken lock waited for on the spot.
        if (!takeDone(patience).retry)
            break;
        struct timespec pause {
            0, kRetryMs * 1000000L
        };
        nanosleep(&pause, nullptr);
    }
    return s.files.empty();
}

// A process that ends through exit() writes what was saved since main()'s last flush, and says
// what is lost; one that already flushed at its end does not wait a second time.
void flushAtExit()
{
    if (store().saves != store().savesAtEnd)
        flushSettings();
    reportUnsavedSettings();
}

} // namespace

int settingsLockWaitMs() { return kLockWaitMs; }

int settingsEndWaitMs() { return kEndWaitMs; }

std::size_t settingsFileMaxBytes() { return kMaxFileBytes; }

QByteArray settingsFileAfterSaving(const QByteArray& file,
                                   const std::vector<std::pair<QString, QString>>& sectionKeyValues)
{
    std::vector<std::pair<QString, QString>> values;
    for (const auto& [sectionKey, value] : sectionKeyValues) {
        const QString path = normalisedPath(sectionKey);
        auto same = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == path; });
        if (same != values.end())
            same->second = value;
        else
            values.emplace_back(path, value);
    }
    IniFile ini = parseIni(file);
    setIniValues(ini, values);
    return serialise(ini);
}

std::map<QString, QString> settingsFileValues(const QByteArray& file)
{
    const IniFile ini = parseIni(file);
    std::map<QString, QString> out;
    for (auto it = ini.lastEntry.constBegin(); it != ini.lastEntry.constEnd(); ++it)
        if (const std::optional<QString> text = lookUp(ini, it.key()))
            out.emplace(it.key(), *text);
    return out;
}

QString GetSetting(const QString& application, const QString& section, const QString& key, const QString& defaultValue)
{
    Store& s = store();
    const QString path = normalisedPath(section + u'/' + key);
    const std::string file = filePath(application);
    collect();
    if (auto it = s.files.find(file); it != s.files.end() && !it->second.writing && !it->second.wanted) {
        // Values kept in memory (their file's lock was taken, or the file could not be written) are
        // tried once more, without waiting for a lock: in the background within the event loop,
        // at once outside it.
        hand(file, it->second, true);
        if (!inEventLoop()) {
            writer().waitIdle();
            collect();
        }
    }
    if (auto it = s.files.find(file); it != s.files.end()) {
        const auto& values = it->second.values;
        for (const Value& v : values)
            if (v.path == path)
                return v.text;
    }
    const IniFile* ini = currentFile(file, s.parsed);
    const std::optional<QString> value = ini ? lookUp(*ini, path) : std::nullopt;
    return value ? *value : defaultValue;
}

void SaveSetting(const QString& application, const QString& section, const QString& key, const QString& value)
{
    Store& s = store();
    const QString path = normalisedPath(section + u'/' + key);
    auto& values = s.files[filePath(application)].values;
    const std::uint64_t version = ++s.saves;
    auto same = std::find_if(values.begin(), values.end(), [&](const Value& v) { return v.path == path; });
    if (same != values.end()) {
        same->text = value;
        same->version = version;
    } else {
        values.push_back(Value{path, value, version});
    }
    if (!s.exitHandlerInstalled) {
        s.exitHandlerInstalled = true;
        std::atexit(flushAtExit);
    }
    // Outside a running event loop nothing would come back to write them later: now, then, waiting
    // for a taken lock as long as a save within the loop does.
    if (!inEventLoop()) {
        flush({}, std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndWaitMs));
        return;
    }
    // Every save of one event goes out together, right after it. A save also retries values
    // that an earlier save had to keep in memory.
    for (auto& [file, pending] : s.files) {
        pending.busySince.reset();
        pending.wanted = true;
    }
    schedule(0);
}

bool flushSettings()
{
    Store& s = store();
    s.savesAtEnd = s.saves;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndWaitMs);
    if (flush({deadline, false}, deadline))
        return true;
    // Files the writer still has when the time is up, other than one that was waiting for the lock
    // and is only looking at it again: the disk never took them.
    for (auto& [file, pending] : s.files)
        if ((pending.writing && !pending.busySince) || pending.why.empty())
            pending.why = "the disk did not take it within " + std::to_string(kEndWaitMs / 1000) + " s";
    return false;
}

void reportUnsavedSettings()
{
    for (auto& [file, pending] : store().files)
        if (!pending.values.empty())
            tell(file, pending, "the last changes are lost");
}

} // namespace kv
