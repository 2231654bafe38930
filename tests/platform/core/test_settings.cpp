#include "platform/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace kv;
using Clock = std::chrono::steady_clock;

namespace {

// Far below the freezes a lock could cause (32 s for an empty lock, for ever for a directory),
// with room for a slow machine.
constexpr auto kAnswered = std::chrono::milliseconds(2000);

// A save within an event notes the value and asks for a write after the event: microseconds. One
// that waited for a lock on the spot would take the whole lock wait (300 ms) or for ever; half the
// wait tells the two apart and leaves a loaded machine a hundred milliseconds and more to spare.
const auto kAtOnce = std::chrono::milliseconds(settingsLockWaitMs() / 2);

QString folder() { return qEnvironmentVariable("XDG_CONFIG_HOME") + "/Kvadrik"; }
QString conf(const QString& app) { return folder() + "/" + app + ".conf"; }

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A save is over once the file holds what it wrote and the lock beside it is gone (the file takes
// its new place before the lock is let go).
bool savedWith(const QString& app, const QByteArray& text)
{
    return readAll(conf(app)).contains(text) && !QFile::exists(conf(app) + ".lock");
}

void writeRaw(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Runs an event loop, as the program does, until `done` or the time is up; how long it took.
template <class F> Clock::duration pumpUntil(F done, std::chrono::milliseconds limit)
{
    const auto t0 = Clock::now();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done() || Clock::now() - t0 >= limit)
            loop.quit();
    });
    poll.start(5);
    if (!done())
        loop.exec();
    return Clock::now() - t0;
}

void runLoop(int ms)
{
    pumpUntil([] { return false; }, std::chrono::milliseconds(ms));
}

// Saves from inside an event, as the windows do; how long the call held the event up.
Clock::duration saveInEvent(const QString& app, const QString& section, const QString& key, const QString& value)
{
    Clock::duration took{};
    bool done = false;
    QTimer::singleShot(0, [&] {
        const auto t0 = Clock::now();
        SaveSetting(app, section, key, value);
        took = Clock::now() - t0;
        done = true;
    });
    pumpUntil([&] { return done; }, kAnswered);
    return took;
}

// What QSettings reads for one key of a file, as text (empty for a list or anything not text).
QString qsettingsRead(const QString& path, const QString& key)
{
    // QSettings keeps what it read of a file and reads it again only when the file's size or time
    // changed. Two saves of the same size within one tick of the file system's clock (a few ms)
    // leave both as they were, so the file's time is moved on before every look.
    static int looks = 0;
    std::error_code ec;
    std::filesystem::last_write_time(path.toStdString(),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(++looks), ec);
    QSettings s(path, QSettings::IniFormat);
    const QVariant v = s.value(key);
    if (!v.isValid() || !v.canConvert<QString>() || v.typeId() == QMetaType::QStringList)
        return QStringLiteral("<none>");
    return v.toString();
}

// Starts this test binary again to run one child case (see SettingsChild below). `stderrTo`, when
// given, becomes the child's standard error.
pid_t spawnChild(const char* test, const std::string& mode, const std::vector<std::string>& extraEnv = {},
                 int stderrTo = -1)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string var(*e);
        bool overridden = false;
        for (const std::string& x : extraEnv)
            overridden = overridden || var.substr(0, var.find('=') + 1) == x.substr(0, x.find('=') + 1);
        if (!overridden)
            env.push_back(var);
    }
    env.push_back("KV_SETTINGS_CHILD=" + mode);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = std::string("--gtest_filter=SettingsChild.") + test;
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stderrTo >= 0)
        posix_spawn_file_actions_adddup2(&actions, stderrTo, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// A child case whose standard error is kept: its exit status (-1 for none: it did not end within
// `limit` and was killed) and what it said there.
struct ChildRun {
    pid_t pid = -1;
    int readEnd = -1;

    ChildRun(const char* test, const std::string& mode, const std::vector<std::string>& extraEnv)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        pid = spawnChild(test, mode, extraEnv, fds[1]);
        close(fds[1]);
        readEnd = fds[0];
    }
    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

    std::pair<int, std::string> finish(std::chrono::milliseconds limit)
    {
        std::string said;
        const auto deadline = Clock::now() + limit;
        while (readEnd >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd p{readEnd, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, int(left.count())) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                close(readEnd);
                return {-1, said};
            }
            char buf[4096];
            const ssize_t n = read(readEnd, buf, sizeof buf);
            if (n > 0) {
                said.append(buf, std::size_t(n));
            } else if (n == 0 || errno != EINTR) {
                close(readEnd);
                readEnd = -1;
            }
        }
        int status = -1;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid)
            return {-1, said};
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), said};
    }
};

// The lines of `text` that contain `part`.
int linesWith(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        n += text.substr(from, end - from).find(part) != std::string::npos;
        from = end + 1;
    }
    return n;
}

// What this process says on its standard error while one is in place.
class StderrCapture {
public:
    StderrCapture()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        std::fflush(stderr);
        saved_ = dup(2);
        dup2(fds[1], 2);
        close(fds[1]);
        readEnd_ = fds[0];
    }
    ~StderrCapture()
    {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
        if (readEnd_ >= 0)
            close(readEnd_);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    const std::string& text()
    {
        char buf[4096];
        ssize_t n;
        while (readEnd_ >= 0 && (n = read(readEnd_, buf, sizeof buf)) > 0)
            said_.append(buf, std::size_t(n));
        return said_;
    }

private:
    int saved_ = -1, readEnd_ = -1;
    std::string said_;
};

// A settings lock taken the way QLockFile takes it, by a live process of this machine (this one,
// or `owner`): its process id inside, and a flock() on it.
class LockHolder {
public:
    explicit LockHolder(const QString& file, pid_t owner) : lock_(file + ".lock")
    {
        EXPECT_TRUE(lock_.open(QIODevice::WriteOnly));
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        lock_.write(QByteArray::number(owner) + "\nsomething\n" + host + "\n");
        lock_.flush();
        EXPECT_EQ(flock(lock_.handle(), LOCK_EX | LOCK_NB), 0);
    }
    ~LockHolder() { release(); }
    void release()
    {
        if (!lock_.isOpen())
            return;
        lock_.remove();
        lock_.close();
    }

private:
    QFile lock_;
};

std::vector<std::string> tempFiles(const QString& dir)
{
    std::vector<std::string> out;
    for (const QString& n : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        if (n.contains(".kvtmp-"))
            out.push_back(n.toStdString());
    return out;
}

int childStatus(pid_t child)
{
    int status = -1;
    if (child <= 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A disk that takes its time, as one busy with a large write keeps a save waiting for hundreds of
// milliseconds: while a SlowDisk is in place, flushing a settings file of its application to disk
// waits until the test lets it go on (see fsync() below).
struct DiskGate {
    std::mutex mutex;
    std::condition_variable changed;
    std::string held; // what the names of the files held contain; empty for none
    bool released = false;
    int waiting = 0;
    std::vector<std::thread::id> callers;
};

DiskGate& gate()
{
    static DiskGate* g = new DiskGate; // the writer may still flush after the statics are gone
    return *g;
}

class SlowDisk {
public:
    explicit SlowDisk(const QString& app)
    {
        const std::lock_guard lock(gate().mutex);
        // The temporary file of a save, flushed before it takes the file's place.
        gate().held = "/." + app.toStdString() + ".conf.kvtmp-";
        gate().released = false;
        gate().callers.clear();
    }
    ~SlowDisk()
    {
        release();
        const std::lock_guard lock(gate().mutex);
        gate().held.clear();
    }
    void release()
    {
        const std::lock_guard lock(gate().mutex);
        gate().released = true;
        gate().changed.notify_all();
    }
    bool holding()
    {
        const std::lock_guard lock(gate().mutex);
        return gate().waiting > 0;
    }
    std::vector<std::thread::id> callers()
    {
        const std::lock_guard lock(gate().mutex);
        return gate().callers;
    }
};

std::string pathOf(int fd)
{
    char buf[4096];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

} // namespace

// This test program's fsync() stands in for the C library's: a file that a SlowDisk holds waits to
// be released. After ten seconds it goes on all the same: a save flushed on the window thread would
// otherwise wait for a release that only that thread could give.
extern "C" int fsync(int fd)
{
    DiskGate& g = gate();
    std::unique_lock lock(g.mutex);
    if (!g.held.empty() && pathOf(fd).find(g.held) != std::string::npos) {
        g.callers.push_back(std::this_thread::get_id());
        ++g.waiting;
        g.changed.wait_for(lock, std::chrono::seconds(10), [&] { return g.released; });
        --g.waiting;
    }
    lock.unlock();
    return int(syscall(SYS_fsync, fd));
}

TEST(Settings, WrittenValuesReadBackWithTheirBlanks)
{
    EXPECT_EQ(GetSetting("Tikar", "Hands", "mlHcolor"), QString());
    EXPECT_EQ(GetSetting("Tikar", "Hands", "mlHcolor", "x"), "x");
    SaveSetting("Tikar", "Hands", "mlHcolor", " 0");
    SaveSetting("Tikar", "Hands", "mlScolor", " 12");
    EXPECT_EQ(GetSetting("Tikar", "Hands", "mlHcolor"), " 0");
    EXPECT_EQ(GetSetting("Tikar", "Hands", "mlScolor"), " 12");
    // On disk right after the event that saved them: a fresh process would read them.
    pumpUntil([] { return QFile::exists(conf("Tikar")); }, kAnswered);
    EXPECT_TRUE(QFile::exists(conf("Tikar"))) << conf("Tikar").toStdString();
    EXPECT_EQ(qsettingsRead(conf("Tikar"), "Hands/mlScolor"), " 12");
}

TEST(Settings, HandEditedFileReadsAsText)
{
    writeRaw(conf("Edited"), "[Hands]\nmlHcolor=abc\nmlMcolor=4\nmlScolor=1, 2\n");
    EXPECT_EQ(GetSetting("Edited", "Hands", "mlHcolor"), "abc");
    EXPECT_EQ(GetSetting("Edited", "Hands", "mlMcolor"), "4");
    EXPECT_EQ(GetSetting("Edited", "Hands", "mlScolor", "d"), "d");
}

// Files written by earlier versions (QSettings) read the same, and what we write QSettings reads
// the same: every kind of text the games store, and the ones the format has to escape.
TEST(Settings, SameValuesAsQSettingsBothWays)
{
    struct Case {
        const char* section;
        const char* key;
        QString value;
    };
    const std::vector<Case> cases = {
        {"Hands", "mlHcolor", " 0"},
        {"Hands", "mlMcolor", " 12"},
        {"Hands", "mlScolor", "abc"},
        {"Zavid", "3", "17"},
        {"Zavid", "Hráč3", QString::fromUtf8("Žofia, Peter")},
        {"Zavid", "Hráč4", ""},
        {"Zavid", "Hráč5", "a;b=c"},
        {"Zavid", "Hráč6", "  blanks around  "},
        {"Zavid", "Hráč7", "@home"},
        {"Zavid", "quote", "say \"hi\" \\ back"},
        {"Zavid", "controls",
         QString("tab\there\nline\x01"
                 "ab\r")},
        {"Zavid", "emoji", QString::fromUtf8("mačka 😀 ô")},
        {"Sec tion", "key two", "x"},
        {"General", "k", "in a section named General"},
    };

    const QString old = conf("WrittenByQSettings");
    {
        QSettings q(old, QSettings::IniFormat);
        for (const Case& c : cases)
            q.setValue(QString::fromUtf8(c.section) + "/" + QString::fromUtf8(c.key), c.value);
    }
    for (const Case& c : cases)
        EXPECT_EQ(GetSetting("WrittenByQSettings", QString::fromUtf8(c.section), QString::fromUtf8(c.key), "<none>"),
                  c.value)
            << c.key;

    for (const Case& c : cases)
        SaveSetting("WrittenByUs", QString::fromUtf8(c.section), QString::fromUtf8(c.key), c.value);
    ASSERT_TRUE(flushSettings());
    for (const Case& c : cases) {
        const QString path = QString::fromUtf8(c.section) + "/" + QString::fromUtf8(c.key);
        EXPECT_EQ(qsettingsRead(conf("WrittenByUs"), path), c.value) << c.key;
        EXPECT_EQ(GetSetting("WrittenByUs", QString::fromUtf8(c.section), QString::fromUtf8(c.key)), c.value) << c.key;
    }
    // Changing a value in the file QSettings wrote keeps every other value.
    SaveSetting("WrittenByQSettings", "Zavid", "3", "9");
    ASSERT_TRUE(flushSettings());
    EXPECT_EQ(qsettingsRead(old, "Zavid/3"), "9");
    for (const Case& c : cases) {
        if (std::string(c.key) == "3")
            continue;
        EXPECT_EQ(qsettingsRead(old, QString::fromUtf8(c.section) + "/" + QString::fromUtf8(c.key)), c.value) << c.key;
    }
}

// Hand-made files: whatever QSettings makes of a line, we make the same.
TEST(Settings, HandMadeLinesReadAsQSettingsReadsThem)
{
    const QByteArray file = "; a comment\n"
                            "[S]\n"
                            "a=1 ; a comment after the value\n"
                            "b=\"1;2\"\n"
                            "#c=3\n"
                            ";d=4\n"
                            "e =  x y  \n"
                            "f=1,2\n"
                            "g=@Invalid()\n"
                            "h=@ByteArray(zz)\n"
                            "i=@@z\n"
                            "dup=first\n"
                            "o=\\101\\x42\n"
                            "q=\"\"\n"
                            "r=  \"  kept  \"  \n"
                            "[General]\n"
                            "S\\n=from General\n"
                            "[S]\n"
                            "dup=second\n"
                            "[T]\r\n"
                            "k=\\\n cont\r\n"
                            "l=\"line\n"
                            "break\"\n"
                            "m=ok\n";
    writeRaw(conf("HandMade"), file);
    for (const char* key : {"S/a", "S/b", "S/#c", "S/d", "S/e", "S/f", "S/g", "S/h", "S/i", "S/dup", "S/o", "S/q",
                            "S/r", "S/n", "T/k", "T/l", "T/m", "T/none"}) {
        const QString k = QString::fromLatin1(key);
        const QString section = k.section('/', 0, 0), name = k.section('/', 1);
        EXPECT_EQ(GetSetting("HandMade", section, name, "<none>"), qsettingsRead(conf("HandMade"), k)) << key;
    }
}

TEST(Settings, ASaveKeepsTheRestOfTheFileAsItWas)
{
    const QByteArray before = "; kept\n[Other]\nv=@Variant(\\0\\0\\0\\x7f)\nlist=1, 2\n\n[Zavid]\n3=40\n";
    writeRaw(conf("Kept"), before);
    SaveSetting("Kept", "Zavid", "4", "55");
    SaveSetting("Kept", "Zavid", "3", "39");
    ASSERT_TRUE(flushSettings());
    EXPECT_EQ(readAll(conf("Kept")), "; kept\n[Other]\nv=@Variant(\\0\\0\\0\\x7f)\nlist=1, 2\n\n[Zavid]\n3=39\n4=55\n");
}

// The keys of one change go to the file together, once the event that saved them is over.
TEST(Settings, TheSavesOfOneEventAreOneWrite)
{
    writeRaw(conf("Batch"), "[Hands]\nmlHcolor=\" 1\"\n");
    QByteArray duringTheEvent;
    QTimer::singleShot(0, [&] {
        SaveSetting("Batch", "Hands", "mlHcolor", " 2");
        SaveSetting("Batch", "Hands", "mlMcolor", " 3");
        SaveSetting("Batch", "Hands", "mlScolor", " 4");
        duringTheEvent = readAll(conf("Batch"));
    });
    pumpUntil([] { return savedWith("Batch", "mlScolor"); }, kAnswered);
    EXPECT_EQ(duringTheEvent, "[Hands]\nmlHcolor=\" 1\"\n");
    EXPECT_EQ(readAll(conf("Batch")), "[Hands]\nmlHcolor=\" 2\"\nmlMcolor=\" 3\"\nmlScolor=\" 4\"\n");
    EXPECT_FALSE(QFile::exists(conf("Batch") + ".lock"));
}

// Obstacles in the lock's or the file's place. Each is answered at once; the window thread is
// never held longer than the lock wait; what was stored stays and what was saved is kept.
TEST(Settings, ALockDirectoryNeverFreezesAndLosesNothing)
{
    writeRaw(conf("LockDir"), "[Hands]\nmlHcolor=\" 5\"\n");
    ASSERT_TRUE(QDir().mkpath(conf("LockDir") + ".lock"));
    EXPECT_LT(saveInEvent("LockDir", "Hands", "mlMcolor", " 6"), kAtOnce);
    runLoop(settingsLockWaitMs() + 100);
    EXPECT_EQ(GetSetting("LockDir", "Hands", "mlMcolor"), " 6"); // kept in memory
    EXPECT_EQ(GetSetting("LockDir", "Hands", "mlHcolor"), " 5");
    EXPECT_EQ(readAll(conf("LockDir")), "[Hands]\nmlHcolor=\" 5\"\n");
    EXPECT_TRUE(QFileInfo(conf("LockDir") + ".lock").isDir()) << "not ours to remove";
    const auto f0 = Clock::now();
    EXPECT_FALSE(flushSettings());
    EXPECT_LT(Clock::now() - f0, kAnswered);

    // Once the obstacle is gone, the next save writes what was kept too.
    ASSERT_TRUE(QDir().rmdir(conf("LockDir") + ".lock"));
    saveInEvent("LockDir", "Hands", "mlScolor", " 7");
    pumpUntil([] { return readAll(conf("LockDir")).contains("mlScolor"); }, kAnswered);
    EXPECT_EQ(readAll(conf("LockDir")), "[Hands]\nmlHcolor=\" 5\"\nmlMcolor=\" 6\"\nmlScolor=\" 7\"\n");
}

TEST(Settings, AFreshEmptyLockLeftByAKillIsTakenOverWithinTheWait)
{
    writeRaw(conf("EmptyLock"), "[Hands]\nmlHcolor=\" 1\"\n");
    writeRaw(conf("EmptyLock") + ".lock", "");
    EXPECT_LT(saveInEvent("EmptyLock", "Hands", "mlHcolor", " 2"), kAtOnce);
    const auto took = pumpUntil([] { return savedWith("EmptyLock", " 2"); }, kAnswered);
    EXPECT_EQ(readAll(conf("EmptyLock")), "[Hands]\nmlHcolor=\" 2\"\n");
    EXPECT_LT(took, kAnswered);
    EXPECT_FALSE(QFile::exists(conf("EmptyLock") + ".lock"));
}

// Within the run, a lock another copy holds is waited for briefly in the background; then the
// values stay in memory, which is said once, and go with the next save.
TEST(Settings, ALockHeldByAnotherProgramIsWaitedForBriefly)
{
    writeRaw(conf("Held"), "[Zavid]\n3=50\n");
    auto lock = std::make_unique<LockHolder>(conf("Held"), getppid());
    const std::string told =
        "cannot save the settings to " + conf("Held").toStdString() + ": another copy of the program holds the lock";
    StderrCapture said;
    EXPECT_LT(saveInEvent("Held", "Zavid", "3", "45"), kAtOnce);
    pumpUntil([&] { return linesWith(said.text(), told) > 0; }, kAnswered);
    EXPECT_EQ(linesWith(said.text(), told), 1) << said.text();
    EXPECT_EQ(readAll(conf("Held")), "[Zavid]\n3=50\n") << "written under another program's lock";
    EXPECT_EQ(GetSetting("Held", "Zavid", "3"), "45");
    saveInEvent("Held", "Zavid", "4", "46");
    pumpUntil([&] { return false; }, std::chrono::milliseconds(settingsLockWaitMs() + 200));
    EXPECT_EQ(GetSetting("Held", "Zavid", "4"), "46");
    EXPECT_EQ(linesWith(said.text(), "cannot save"), 1) << "said again:\n" << said.text();

    // The other program is done: the next save writes every value.
    lock.reset();
    saveInEvent("Held", "Zavid", "Hráč3", "Eva");
    pumpUntil([] { return readAll(conf("Held")).contains("Eva"); }, kAnswered);
    EXPECT_EQ(GetSetting("Held", "Zavid", "3"), "45");
    EXPECT_EQ(qsettingsRead(conf("Held"), "Zavid/3"), "45");
    EXPECT_EQ(qsettingsRead(conf("Held"), "Zavid/4"), "46");
    EXPECT_EQ(qsettingsRead(conf("Held"), QString::fromUtf8("Zavid/Hráč3")), "Eva");
    EXPECT_EQ(linesWith(said.text(), "cannot save"), 1) << said.text();
}

TEST(Settings, AFifoInTheFilesPlaceIsLeftAlone)
{
    QDir().mkpath(folder());
    const std::string fifo = conf("Fifo").toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const auto t0 = Clock::now();
    EXPECT_EQ(GetSetting("Fifo", "Hands", "mlHcolor", "d"), "d");
    saveInEvent("Fifo", "Hands", "mlHcolor", " 3");
    EXPECT_FALSE(flushSettings());
    EXPECT_LT(Clock::now() - t0, kAnswered);
    EXPECT_EQ(GetSetting("Fifo", "Hands", "mlHcolor"), " 3");
    struct stat st {};
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(QFile::exists(conf("Fifo") + ".lock"));
    unlink(fifo.c_str());
    ASSERT_TRUE(flushSettings());
    EXPECT_EQ(qsettingsRead(conf("Fifo"), "Hands/mlHcolor"), " 3");
}

// A save that cannot be written (a folder the program may not write, a folder replaced by a file,
// a disk that takes no more: here a limit on the size of files the process writes, which holds for
// root too) is said once on the terminal with the file and the reason; the file keeps what it held,
// the values stay in memory, and once the cause is gone the next save writes them all.
TEST(Settings, AFailedSaveIsSaidOnceAndWrittenOnceItCan)
{
    struct Case {
        const char* obstacle;
        int error;
    };
    for (const Case& c : {Case{"readonly", EACCES}, Case{"notdir", ENOTDIR}, Case{"full", EFBIG}}) {
        SCOPED_TRACE(c.obstacle);
        char base[] = "/tmp/kvadrik-failing-XXXXXX";
        ASSERT_NE(mkdtemp(base), nullptr);
        const QString dir = QString::fromLatin1(base) + "/Kvadrik";
        const std::string dirPath = dir.toStdString();
        chmod(base, 0755);
        if (std::string(c.obstacle) == "notdir") {
            writeRaw(dir, "not a folder\n");
        } else {
            writeRaw(dir + "/Tikar.conf", "[Hands]\nmlHcolor=\" 8\"\n");
        }
        if (std::string(c.obstacle) == "readonly") {
            // The child gives up root, which writes anywhere, but keeps the folder its own to open
            // up again.
            if (geteuid() == 0) {
                ASSERT_EQ(chown(dirPath.c_str(), 65534, 65534), 0);
            }
            chmod(dirPath.c_str(), 0555);
        }
        ChildRun child("AFailedSave", "failing",
                       {std::string("XDG_CONFIG_HOME=") + base, std::string("KV_SETTINGS_OBSTACLE=") + c.obstacle});
        const auto [status, said] = child.finish(std::chrono::seconds(60));
        EXPECT_EQ(status, 0) << said;
        EXPECT_EQ(linesWith(said, "cannot save"), 1) << said;
        EXPECT_EQ(linesWith(said, "cannot save the settings to " + dirPath + "/Tikar.conf: " + std::strerror(c.error)),
                  1)
            << said;
        QDir(QString::fromLatin1(base)).removeRecursively();
    }
}

// Another copy of the program holds the lock when this one ends: the end waits for it, a busy
// moment as long as it takes, and writes the saves; a lock that is never let go keeps the program
// no longer than the end's wait, and the saves are said to be lost, once.
TEST(Settings, TheEndWaitsForAnotherCopysLockWithinABound)
{
    for (const bool letGo : {true, false}) {
        SCOPED_TRACE(letGo ? "held for a second" : "held for ever");
        const QString app = letGo ? "LockedBriefly" : "LockedForEver";
        writeRaw(conf(app), "[Zavid]\n3=40\n");
        LockHolder lock(conf(app), getpid());
        const std::string lockPath = (conf(app) + ".lock").toStdString();
        const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, lockPath.c_str(), IN_OPEN), 0);

        ChildRun child(
            "EndWhileAnotherCopyHoldsTheLock", "locked",
            {"KV_SETTINGS_APP=" + app.toStdString(), std::string("KV_SETTINGS_EXPECT=") + (letGo ? "1" : "0")});
        ASSERT_GT(child.pid, 0);
        if (letGo) {
            // The child looks at the lock once it ends; it is let go a second after that.
            pollfd p{watch, POLLIN, 0};
            ASSERT_EQ(poll(&p, 1, int(kAnswered.count()) * 5), 1) << "the child never looked at the lock";
            std::this_thread::sleep_for(std::chrono::seconds(1));
            lock.release();
        }
        const auto [status, said] = child.finish(std::chrono::milliseconds(settingsEndWaitMs()) + kAnswered * 5);
        close(watch);
        EXPECT_EQ(status, 0) << said;
        if (letGo) {
            EXPECT_EQ(readAll(conf(app)), "[Zavid]\n3=39\n4=55\n");
            EXPECT_EQ(linesWith(said, "cannot save"), 0) << said;
        } else {
            EXPECT_EQ(readAll(conf(app)), "[Zavid]\n3=40\n");
            EXPECT_EQ(linesWith(said, "cannot save"), 1) << said;
            EXPECT_EQ(linesWith(said, "cannot save the settings to " + conf(app).toStdString() +
                                          ": another copy of the program holds the lock; the last changes are lost"),
                      1)
                << said;
        }
    }
}

// The lock is not held while a save waits for the disk: another copy saves meanwhile, and the save
// that waited, finding the file replaced, goes into what that copy wrote. Neither loses a value.
TEST(Settings, AnotherCopySavesWhileTheDiskHoldsASave)
{
    writeRaw(conf("Race"), "[Kept]\nx=1\n");
    SlowDisk disk("Race");
    saveInEvent("Race", "Loop", "a", "1");
    pumpUntil([&] { return disk.holding(); }, kAnswered);
    ASSERT_TRUE(disk.holding());
    // A copy that had to wait for this one's disk would take the whole wait of its end.
    ChildRun other("SaveKeyInALoop", "keys", {"KV_SETTINGS_APP=Race", "KV_SETTINGS_KEY=b", "KV_SETTINGS_SAVES=1"});
    const auto [status, said] = other.finish(kAnswered * 2);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(readAll(conf("Race")), "[Kept]\nx=1\n\n[Loop]\nb=1\n");
    disk.release();
    pumpUntil([] { return savedWith("Race", "a=1"); }, kAnswered);
    const std::map<QString, QString> expected = {{"Kept/x", "1"}, {"Loop/a", "1"}, {"Loop/b", "1"}};
    EXPECT_EQ(settingsFileValues(readAll(conf("Race"))), expected) << readAll(conf("Race")).toStdString();
}

// Two copies of the program saving different keys of one file at the same time keep each other's
// values: a copy whose file was replaced between its read and its rename merges again.
TEST(Settings, TwoCopiesSavingAtOnceKeepEachOthersValues)
{
    writeRaw(conf("Shared"), "[Kept]\nx=1\n");
    ChildRun a("SaveKeyInALoop", "keys", {"KV_SETTINGS_KEY=a"});
    ChildRun b("SaveKeyInALoop", "keys", {"KV_SETTINGS_KEY=b"});
    const auto [statusA, saidA] = a.finish(std::chrono::seconds(60));
    const auto [statusB, saidB] = b.finish(std::chrono::seconds(60));
    EXPECT_EQ(statusA, 0) << saidA;
    EXPECT_EQ(statusB, 0) << saidB;
    const auto values = settingsFileValues(readAll(conf("Shared")));
    const std::map<QString, QString> expected = {{"Kept/x", "1"}, {"Loop/a", "40"}, {"Loop/b", "40"}};
    EXPECT_EQ(values, expected) << readAll(conf("Shared")).toStdString();
}

// A program killed in the middle of its saves, again and again: the file always holds whole
// saves (both keys of each change), the lock and temporary files it leaves behind never hold up
// the next save, and the temporary files are cleaned once they are old.
TEST(Settings, AKillDuringASaveLosesNothing)
{
    const QString file = conf("Killed");
    writeRaw(file, "[Loop]\na=start\nb=start\n[Kept]\nx=1\n");
    for (int round = 0; round < 12; ++round) {
        const pid_t child = spawnChild("SaveLoop", "loop");
        ASSERT_GT(child, 0);
        pumpUntil([&] { return GetSetting("Killed", "Loop", "a") != "start"; }, std::chrono::milliseconds(5000));
        runLoop(5 + 17 * round % 60);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        const QString a = qsettingsRead(file, "Loop/a"), b = qsettingsRead(file, "Loop/b");
        EXPECT_EQ(a, b) << "round " << round << ": half a change on disk";
        EXPECT_EQ(qsettingsRead(file, "Kept/x"), "1") << "round " << round;

        const auto t0 = Clock::now();
        SaveSetting("Killed", "Kept", "y", QString::number(round));
        EXPECT_TRUE(flushSettings()) << "round " << round;
        EXPECT_LT(Clock::now() - t0, kAnswered) << "round " << round;
        EXPECT_EQ(qsettingsRead(file, "Kept/y"), QString::number(round));
        EXPECT_EQ(qsettingsRead(file, "Loop/a"), a);
    }
    // Temporary files a kill left behind go once they are old enough to be nobody's save.
    const std::string leftover = (folder() + "/.Killed.conf.kvtmp-left01").toStdString();
    writeRaw(QString::fromStdString(leftover), "[Loop]\na=");
    const struct timespec old[2] = {{std::time(nullptr) - 600, 0}, {std::time(nullptr) - 600, 0}};
    for (const std::string& t : tempFiles(folder()))
        utimensat(AT_FDCWD, (folder().toStdString() + "/" + t).c_str(), old, 0);
    SaveSetting("Killed", "Kept", "z", "done");
    ASSERT_TRUE(flushSettings());
    EXPECT_TRUE(tempFiles(folder()).empty());
}

// Child cases, run only by the tests above in a process of their own.
TEST(SettingsChild, SaveLoop)
{
    if (qEnvironmentVariable("KV_SETTINGS_CHILD") != "loop")
        GTEST_SKIP() << "run by AKillDuringASaveLosesNothing";
    // One change of two keys per event, each written right after its event.
    long i = 0;
    QTimer change;
    QObject::connect(&change, &QTimer::timeout, [&] {
        ++i;
        SaveSetting("Killed", "Loop", "a", QString::number(i));
        SaveSetting("Killed", "Loop", "b", QString::number(i));
    });
    change.start(0);
    runLoop(60'000);
}

TEST(SettingsChild, AFailedSave)
{
    if (qEnvironmentVariable("KV_SETTINGS_CHILD") != "failing")
        GTEST_SKIP() << "run by AFailedSaveIsSaidOnceAndWrittenOnceItCan";
    const std::string obstacle = qEnvironmentVariable("KV_SETTINGS_OBSTACLE").toStdString();
    const std::string base = qEnvironmentVariable("XDG_CONFIG_HOME").toStdString();
    const std::string dir = base + "/Kvadrik";
    // What stands in the way and must stay as it is.
    const QString kept = QString::fromStdString(obstacle == "notdir" ? dir : dir + "/Tikar.conf");
    const QByteArray before = readAll(kept);
    ASSERT_FALSE(before.isEmpty());
    struct rlimit unlimited {};
    getrlimit(RLIMIT_FSIZE, &unlimited);
    if (obstacle == "readonly" && geteuid() == 0) {
        ASSERT_EQ(setgid(65534), 0);
        ASSERT_EQ(setuid(65534), 0);
    }
    if (obstacle == "full") {
        // A write past the limit fails with EFBIG, as one on a full disk fails with ENOSPC.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit tiny = unlimited;
        tiny.rlim_cur = 8;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    }

    const auto t0 = Clock::now();
    // Outside an event loop and within it alike.
    SaveSetting("Tikar", "Hands", "mlHcolor", " 9");
    SaveSetting("Tikar", "Hands", "mlMcolor", " 1");
    saveInEvent("Tikar", "Hands", "mlMcolor", " 2");
    EXPECT_FALSE(flushSettings());
    EXPECT_LT(Clock::now() - t0, kAnswered);
    EXPECT_EQ(GetSetting("Tikar", "Hands", "mlHcolor"), " 9");
    EXPECT_EQ(GetSetting("Tikar", "Hands", "mlMcolor"), " 2");
    EXPECT_EQ(readAll(kept), before);
    if (obstacle != "notdir") {
        EXPECT_TRUE(tempFiles(QString::fromStdString(dir)).empty());
    }

    if (obstacle == "readonly") {
        ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    } else if (obstacle == "notdir") {
        ASSERT_EQ(unlink(dir.c_str()), 0);
    } else if (obstacle == "full") {
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
    }
    SaveSetting("Tikar", "Hands", "mlScolor", " 3");
    EXPECT_TRUE(flushSettings());
    const auto values = settingsFileValues(readAll(QString::fromStdString(dir + "/Tikar.conf")));
    std::map<QString, QString> expected = {
        {"Hands/mlHcolor", " 9"}, {"Hands/mlMcolor", " 2"}, {"Hands/mlScolor", " 3"}};
    EXPECT_EQ(values, expected);
}

// Ends as main() does right after saves made in the event that ends it.
TEST(SettingsChild, EndWhileAnotherCopyHoldsTheLock)
{
    if (qEnvironmentVariable("KV_SETTINGS_CHILD") != "locked")
        GTEST_SKIP() << "run by TheEndWaitsForAnotherCopysLockWithinABound";
    const QString app = qEnvironmentVariable("KV_SETTINGS_APP");
    QEventLoop loop;
    QTimer::singleShot(0, [&] {
        SaveSetting(app, "Zavid", "3", "39");
        SaveSetting(app, "Zavid", "4", "55");
        loop.quit();
    });
    loop.exec();
    const bool written = flushSettings();
    EXPECT_EQ(written, qEnvironmentVariable("KV_SETTINGS_EXPECT") == "1");
    if (!written)
        reportUnsavedSettings();
    // The exit handler neither waits again nor says it again.
}

TEST(SettingsChild, SaveKeyInALoop)
{
    if (qEnvironmentVariable("KV_SETTINGS_CHILD") != "keys")
        GTEST_SKIP() << "run by TwoCopiesSavingAtOnceKeepEachOthersValues and AnotherCopySavesWhileTheDiskHoldsASave";
    const QString app = qEnvironmentVariable("KV_SETTINGS_APP", "Shared");
    const QString key = qEnvironmentVariable("KV_SETTINGS_KEY");
    const int saves =
        qEnvironmentVariableIntValue("KV_SETTINGS_SAVES") ? qEnvironmentVariableIntValue("KV_SETTINGS_SAVES") : 40;
    for (int i = 1; i <= saves; ++i)
        SaveSetting(app, "Loop", key, QString::number(i));
    EXPECT_TRUE(flushSettings());
}

TEST(SettingsChild, EndWhileTheDiskHoldsASave)
{
    if (qEnvironmentVariable("KV_SETTINGS_CHILD") != "end")
        GTEST_SKIP() << "run by TheProgramsEndWritesEverySaveInOrder";
    static SlowDisk* disk = new SlowDisk("Ending");
    saveInEvent("Ending", "Zavid", "3", "39");
    pumpUntil([] { return disk->holding(); }, kAnswered);
    ASSERT_TRUE(disk->holding());
    QTimer::singleShot(0, [] {
        SaveSetting("Ending", "Zavid", "4", "55");
        // Runs before the store's own exit handler, which was installed by the first save.
        std::atexit([] { disk->release(); });
        std::exit(0);
    });
    runLoop(int(kAnswered.count()));
    FAIL() << "still running";
}

TEST(SettingsChild, FreshStart)
{
    if (qEnvironmentVariable("KV_SETTINGS_CHILD") != "fresh")
        GTEST_SKIP() << "run by ASaveIsWrittenUpToTheLimitAndNoFurther";
    EXPECT_EQ(GetSetting(qEnvironmentVariable("KV_SETTINGS_APP"), "Zavid", "3", "<none>"),
              qEnvironmentVariable("KV_SETTINGS_EXPECT"));
}

// ---------------------------------------------------------------------------------------------
// Files whose last line runs on (a quote never closed, a backslash at the very end): the reader,
// like QSettings, takes whatever follows such a line as part of it. A save never writes its keys
// where they would be swallowed: every save reads back, the file does not grow with every save,
// and what could be read before still reads the same.
struct OpenFile {
    const char* what;
    QByteArray bytes;
    std::vector<std::pair<const char*, const char*>> before; // "section/key", value as read before
};

class SettingsOpenFiles : public ::testing::TestWithParam<OpenFile> {};

TEST_P(SettingsOpenFiles, EverySaveReadsBackAndTheFileStopsGrowing)
{
    const OpenFile& c = GetParam();
    const QString app = QStringLiteral("Open_") + QString::fromLatin1(c.what);
    writeRaw(conf(app), c.bytes);
    for (const auto& [path, value] : c.before)
        ASSERT_EQ(qsettingsRead(conf(app), QString::fromUtf8(path)), QString::fromUtf8(value)) << path;

    std::vector<qsizetype> sizes;
    for (int round = 0; round < 3; ++round) {
        const QString time = QString::number(40 + round), name = QStringLiteral("Žofia ") + QString::number(round);
        SaveSetting(app, "Zavid", "4", time);
        SaveSetting(app, "Zavid", QStringLiteral("Hráč4"), name);
        ASSERT_TRUE(flushSettings());
        // Read by this store, by a fresh parse of the file and by QSettings alike.
        EXPECT_EQ(GetSetting(app, "Zavid", "4"), time) << "round " << round;
        EXPECT_EQ(GetSetting(app, "Zavid", QStringLiteral("Hráč4")), name) << "round " << round;
        const QByteArray now = readAll(conf(app));
        const auto values = settingsFileValues(now);
        EXPECT_EQ(values.count("Zavid/4") ? values.at("Zavid/4") : QString(), time) << now.toStdString();
        EXPECT_EQ(qsettingsRead(conf(app), "Zavid/4"), time) << now.toStdString();
        EXPECT_EQ(qsettingsRead(conf(app), QStringLiteral("Zavid/Hráč4")), name) << now.toStdString();
        for (const auto& [path, value] : c.before)
            EXPECT_EQ(qsettingsRead(conf(app), QString::fromUtf8(path)), QString::fromUtf8(value))
                << path << " lost in round " << round << ":\n"
                << now.toStdString();
        sizes.push_back(now.size());
    }
    EXPECT_EQ(sizes[1], sizes[2]) << "the file grows with every save";
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsOpenFiles,
    ::testing::Values(
        OpenFile{"lone_quote_line_first", "\"\n[Zavid]\n3=40\n", {{"Zavid/3", "<none>"}}},
        OpenFile{"quote_left_open_in_a_name",
                 "[Zavid]\n3=40\nHr%E1%U010D3=\"Eva\n",
                 {{"Zavid/3", "40"}, {"Zavid/Hráč3", "Eva\n"}}},
        OpenFile{"quote_in_a_key", "[Zavid]\n3=40\n\"x=1\n", {{"Zavid/3", "40"}}},
        OpenFile{"backslash_at_the_end", "[Zavid]\n3=40\nHr%E1%U010D3=Eva \\", {{"Zavid/Hr\u00e1\u010d3", "Eva "}}},
        OpenFile{"backslash_and_cr_at_the_end", "[Zavid]\n3=40\nx=a\\\r", {{"Zavid/3", "40"}, {"Zavid/x", "a"}}},
        OpenFile{"section_left_open", "[Zavid]\n3=40\n[Zav\"id]\n5=1\n", {{"Zavid/3", "40"}}},
        OpenFile{"quoted_list_left_open", "[Hands]\nmlHcolor=\" 1\"\nl=a, \"b\n", {{"Hands/mlHcolor", " 1"}}},
        OpenFile{"byte_order_mark_and_open_quote", "\xEF\xBB\xBF[Zavid]\n3=40\n\"", {{"Zavid/3", "40"}}}),
    [](const auto& param) { return std::string(param.param.what); });

// What the writer writes, the reader reads back, and the rest stays as it read: the property the
// fuzz target checks on any bytes, here on a few files by hand.
TEST(SettingsFormat, ASaveIntoAnyFileReadsBackAndKeepsTheRest)
{
    const std::vector<QByteArray> files = {
        "",
        "[Zavid]\n3=40\n",
        "\"",
        "\\",
        "[Zavid]\n3=\"40",
        "[Zavid]\n3=40\\\r",
        "[Zavid]\r\n3 = 40 ; comment \"\r\n[Other]\nk=\"a\nb\"\n",
        "[General]\nx=1\n[%General]\ny=2\n[Zavid]\n3=\"1",
        "[Zavid]\n3=40\n[Zavid]\n3=41\nl=1,2\n",
        // An escaped CR ended by a CR: written with another line end, the two would join the lines.
        "x=1\\\r\r[Zavid]\r3=40\r",
    };
    const std::vector<std::pair<QString, QString>> saved = {
        {"Zavid/3", "17"},
        {QStringLiteral("Zavid/Hráč3"), QStringLiteral("  \"Eva\" ; = , \\ ")},
        {"New/k", "@x"},
        // A byte-order mark where the text starts after an escape: a decoder would drop it.
        {"Zavid/7", QStringLiteral("\n\uFEFFx")}};
    for (const QByteArray& file : files) {
        const auto before = settingsFileValues(file);
        const QByteArray after = settingsFileAfterSaving(file, saved);
        auto expected = before;
        for (const auto& [path, value] : saved)
            expected[path] = value;
        EXPECT_EQ(settingsFileValues(after), expected) << "file:\n"
                                                       << file.toStdString() << "\nwritten:\n"
                                                       << after.toStdString();
    }
}

// Lines where an earlier reader and QSettings parted: each reads as QSettings reads it.
TEST(Settings, EdgeCasesReadAsQSettingsReadsThem)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* key;
    };
    const std::vector<Case> cases = {
        {"byte order mark", "\xEF\xBB\xBF[S]\nk=1\n", "S/k"},
        {"blanks around a section name", "[ S ]\nk=1\n", "S/k"},
        {"form feed before a section", "[S]\nk=1\n\f[T]\nk=2\n", "S/k"},
        {"'=' inside quotes is no key's end", "[S]\n\"a=b\"=1\n", "S/\"a=b\""},
        {"an unknown escape is dropped", "[S]\nk=a\\qb\n", "S/k"},
        {"a backslash at the end keeps the blank", "[S]\nk=abc \\", "S/k"},
        {"blanks after a quoted part stay", "[S]\nk=\"a\" b \n", "S/k"},
        {"an incomplete escape at the end", "[S]\nk=x \\x", "S/k"},
        {"a key escape with a sign", "[S]\nk%U+0E1=1\n", "S/k\u00e1"},
        {"a key with an empty part", "[S]\n\\k=1\n", "S/k"},
        {"a byte array", "[S]\nk=@ByteArray(\xC3\xA9)\n", "S/k"},
        {"a point with too few numbers is text", "[S]\nk=@Point(1)\n", "S/k"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A file of its own each: a file rewritten in the same instant at the same size reads as
        // unchanged (to QSettings as to this store).
        const QString app = QStringLiteral("Edge%1").arg(++n);
        writeRaw(conf(app), c.bytes);
        const QString k = QString::fromUtf8(c.key);
        EXPECT_EQ(GetSetting(app, k.section('/', 0, 0), k.section('/', 1), "<none>"), qsettingsRead(conf(app), k))
            << c.what;
    }
}

// A file is read and parsed again only when it changed: another size, another time of change or
// another file in its place. A file changed in place without either is not read again.
TEST(Settings, AFileIsReadAgainOnlyWhenItChanged)
{
    const QString file = conf("Stamp");
    const std::string path = file.toStdString();
    auto setTime = [&](std::time_t t) {
        const struct timespec times[2] = {{t, 0}, {t, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    auto rewriteInPlace = [&](const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(bytes);
    };
    const std::time_t t0 = std::time(nullptr) - 100;
    writeRaw(file, "[Zavid]\n3=40\n");
    setTime(t0);
    EXPECT_EQ(GetSetting("Stamp", "Zavid", "3"), "40");

    rewriteInPlace("[Zavid]\n3=41\n");
    setTime(t0);
    EXPECT_EQ(GetSetting("Stamp", "Zavid", "3"), "40") << "read again though nothing told a change";

    setTime(t0 + 1);
    EXPECT_EQ(GetSetting("Stamp", "Zavid", "3"), "41") << "a new time of change";

    writeRaw(file, "[Zavid]\n3=1234\n");
    setTime(t0 + 1);
    EXPECT_EQ(GetSetting("Stamp", "Zavid", "3"), "1234") << "a new size";

    const QString other = folder() + "/Stamp.other";
    writeRaw(other, "[Zavid]\n3=4321\n");
    const std::string otherPath = other.toStdString();
    const struct timespec times[2] = {{t0 + 1, 0}, {t0 + 1, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, otherPath.c_str(), times, 0), 0);
    ASSERT_EQ(std::rename(otherPath.c_str(), path.c_str()), 0);
    EXPECT_EQ(GetSetting("Stamp", "Zavid", "3"), "4321") << "another file of the same size and time";

    // What this program writes is what it reads next, whoever changes the file afterwards.
    SaveSetting("Stamp", "Zavid", "3", "7");
    ASSERT_TRUE(flushSettings());
    EXPECT_EQ(GetSetting("Stamp", "Zavid", "3"), "7");
    writeRaw(file, "[Zavid]\n3=8\n");
    EXPECT_EQ(GetSetting("Stamp", "Zavid", "3"), "8");
}

// A settings file over the limit is as one that cannot be read: it is not read, not replaced, and
// what this program saves stays in memory and reads back.
TEST(Settings, AFileOverTheLimitIsLeftAloneAndTheValuesStayInMemory)
{
    QByteArray big = "[Zavid]\n3=40\nHr%E1%U010D3=Eva\n";
    while (std::size_t(big.size()) <= settingsFileMaxBytes())
        big += "; filler line of a file grown far beyond any store of ours\n";
    writeRaw(conf("Big"), big);
    const auto t0 = Clock::now();
    EXPECT_EQ(GetSetting("Big", "Zavid", "3", "9999"), "9999");
    EXPECT_EQ(GetSetting("Big", "Zavid", QStringLiteral("Hráč3"), "-"), "-");
    EXPECT_LT(saveInEvent("Big", "Zavid", "3", "25"), kAtOnce);
    saveInEvent("Big", "Zavid", QStringLiteral("Hráč3"), "Jano");
    runLoop(50);
    EXPECT_EQ(GetSetting("Big", "Zavid", "3"), "25");
    EXPECT_EQ(GetSetting("Big", "Zavid", QStringLiteral("Hráč3")), "Jano");
    EXPECT_FALSE(flushSettings());
    EXPECT_LT(Clock::now() - t0, kAnswered);
    EXPECT_EQ(readAll(conf("Big")), big);
    EXPECT_FALSE(QFile::exists(conf("Big") + ".lock"));

    // Once it is a sane size again, the values kept go to it.
    writeRaw(conf("Big"), "[Zavid]\n4=50\n");
    ASSERT_TRUE(flushSettings());
    EXPECT_EQ(qsettingsRead(conf("Big"), "Zavid/3"), "25");
    EXPECT_EQ(qsettingsRead(conf("Big"), "Zavid/4"), "50");
}

// The writer keeps to the reader's limit: a save that makes the file as long as the limit, or
// shorter, is written and a fresh start reads it; one that would pass the limit is not written, the
// file keeps what it held (and a fresh start reads that), and the new value lasts in memory.
TEST(Settings, ASaveIsWrittenUpToTheLimitAndNoFurther)
{
    const qsizetype limit = qsizetype(settingsFileMaxBytes());
    const QByteArray tail = "[Zavid]\n3=99\n";
    for (const int past : {-1, 0, 1}) {
        SCOPED_TRACE(past);
        const QString app = QStringLiteral("Limit%1").arg(past + 1);
        // Comment lines, then the time the save makes one digit longer: the file it writes would be
        // `past` bytes longer than the limit.
        QByteArray before;
        const qsizetype fill = limit + past - 1 - tail.size();
        while (before.size() + 64 <= fill)
            before += QByteArray(63, ';') + '\n';
        before += QByteArray(fill - before.size() - 1, ';') + '\n' + tail;
        writeRaw(conf(app), before);
        ASSERT_EQ(GetSetting(app, "Zavid", "3"), "99");

        SaveSetting(app, "Zavid", "3", "100");
        EXPECT_EQ(flushSettings(), past <= 0);
        EXPECT_EQ(GetSetting(app, "Zavid", "3"), "100");
        const QByteArray now = readAll(conf(app));
        EXPECT_EQ(now.size(), past <= 0 ? limit + past : limit);
        if (past > 0) {
            EXPECT_EQ(now, before);
        }
        const pid_t child = spawnChild(
            "FreshStart", "fresh",
            {"KV_SETTINGS_APP=" + app.toStdString(), std::string("KV_SETTINGS_EXPECT=") + (past <= 0 ? "100" : "99")});
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a fresh start read another time";
    }
    // Later tests start with nothing held in memory.
    writeRaw(conf("Limit2"), tail);
    EXPECT_TRUE(flushSettings());
}

// A save waits for the disk on a thread of its own: while the disk holds it, the window handles its
// events, reads back what was saved and saves more. Once the disk goes on, every save lands, the
// later after the earlier.
TEST(Settings, ASaveWaitingForTheDiskNeverHoldsTheWindowUp)
{
    writeRaw(conf("SlowDisk"), "[Zavid]\n3=40\n");
    SlowDisk disk("SlowDisk");
    saveInEvent("SlowDisk", "Zavid", "3", "39");
    // Seen from the window's event loop, which therefore runs while the disk holds the save.
    pumpUntil([&] { return disk.holding(); }, kAnswered);
    ASSERT_TRUE(disk.holding()) << "the save never reached the disk while the window ran";
    EXPECT_FALSE(QFile::exists(conf("SlowDisk") + ".lock")) << "the lock is held while the disk works";
    EXPECT_EQ(GetSetting("SlowDisk", "Zavid", "3"), "39");
    saveInEvent("SlowDisk", "Zavid", "4", "55");
    saveInEvent("SlowDisk", "Zavid", "3", "38");
    EXPECT_EQ(GetSetting("SlowDisk", "Zavid", "3"), "38");
    EXPECT_EQ(GetSetting("SlowDisk", "Zavid", "4"), "55");
    EXPECT_EQ(readAll(conf("SlowDisk")), "[Zavid]\n3=40\n");

    disk.release();
    pumpUntil([] { return readAll(conf("SlowDisk")).contains("3=38"); }, kAnswered);
    EXPECT_EQ(readAll(conf("SlowDisk")), "[Zavid]\n3=38\n4=55\n");
    EXPECT_EQ(GetSetting("SlowDisk", "Zavid", "3"), "38");
    const auto callers = disk.callers();
    EXPECT_FALSE(callers.empty());
    for (const std::thread::id& id : callers)
        EXPECT_NE(id, std::this_thread::get_id()) << "flushed on the window thread";
}

// A program that ends while the disk still holds a save, with another one made after it: the end
// waits for the first and writes the second after it.
TEST(Settings, TheProgramsEndWritesEverySaveInOrder)
{
    writeRaw(conf("Ending"), "[Zavid]\n3=40\n");
    EXPECT_EQ(childStatus(spawnChild("EndWhileTheDiskHoldsASave", "end")), 0);
    EXPECT_EQ(readAll(conf("Ending")), "[Zavid]\n3=39\n4=55\n");
    EXPECT_TRUE(tempFiles(folder()).empty());
}
