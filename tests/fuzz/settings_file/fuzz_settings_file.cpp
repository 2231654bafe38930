// libFuzzer entry for the settings file: whatever a file holds, reading it never crashes or hangs,
// and a save into it keeps the promise the games rely on: what was saved reads back, every other
// value reads as it did before, and saving the same values again changes nothing (the file does
// not grow with every save).
//
// Input: a byte that says how many values are saved (0 to 3), then per value a section, a key and
// a text (each a length byte and that many bytes, the section and the key often one the program
// uses), then the file's bytes.
#include "platform/settings.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    QString text(std::size_t most)
    {
        const std::size_t n = std::min<std::size_t>(byte() % (most + 1), size_ - at_);
        const QString s = QString::fromUtf8(reinterpret_cast<const char*>(data_ + at_), qsizetype(n));
        at_ += n;
        return s;
    }
    // One of the program's names, or bytes of the input.
    QString name(std::initializer_list<const char*> known)
    {
        const std::uint8_t pick = byte();
        if (pick < known.size() * 32)
            return QString::fromUtf8(known.begin()[pick / 32]);
        return text(16);
    }
    QByteArray rest()
    {
        const QByteArray r(reinterpret_cast<const char*>(data_ + at_), qsizetype(size_ - at_));
        at_ = size_;
        return r;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    std::vector<std::pair<QString, QString>> saved;
    std::map<QString, QString> expected;
    const int count = in.byte() % 4;
    for (int i = 0; i < count; ++i) {
        const QString section = in.name({"Zavid", "Hands", "General", "Zav id"});
        const QString key = in.name({"3", "Hráč3", "mlHcolor", "7"});
        const QString value = in.text(48);
        // Sections and keys are single names.
        if (section.isEmpty() || key.isEmpty() || section.contains(u'/') || key.contains(u'/'))
            continue;
        saved.emplace_back(section + u'/' + key, value);
    }
    const QByteArray file = in.rest();

    std::map<QString, QString> values = kv::settingsFileValues(file);
    for (const auto& [path, value] : saved)
        values[path] = value;
    const QByteArray written = kv::settingsFileAfterSaving(file, saved);
    if (kv::settingsFileValues(written) != values)
        __builtin_trap();
    if (kv::settingsFileAfterSaving(written, saved) != written)
        __builtin_trap();
    return 0;
}
