/*
 * Reads stored best-time texts as numbers, decides whether a solve time is a record, trims and
 * cuts the player's name, and writes both through whichever BestTimesStore it is given.
 * checkHighScore chains storedBest and beatsBest, then saves the time before it asks for the name.
 */
#include "games/puzzle/core/best_times.h"

#include "platform/numtext.h"

namespace kv::puzzle {

std::string timeKey(int n) { return std::to_string(n); }
std::string nameKey(int n) { return "Hráč" + std::to_string(n); }

std::string MemoryBestTimes::get(const std::string& key, const std::string& fallback)
{
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

void MemoryBestTimes::save(const std::string& key, const std::string& value) { values[key] = value; }

double storedBest(BestTimesStore& store, int n)
{
    // The fallback is kNoBestTime written as text, so a missing key reads back as 9999; a stored
    // "0" or "-5" becomes 9999 on the next line.
    const double best = Val(store.get(timeKey(n), plain(kNoBestTime)));
    return best >= 1 ? best : kNoBestTime;
}

bool beatsBest(double best, long long t) { return t >= 1 && best > static_cast<double>(t); }

std::string storedName(std::string_view answer)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!answer.empty() && blank(answer.front()))
        answer.remove_prefix(1);
    while (!answer.empty() && blank(answer.back()))
        answer.remove_suffix(1);
    // Count characters, not bytes: a continuation byte (10xxxxxx) never starts one.
    std::size_t characters = 0, end = 0;
    for (; end < answer.size(); ++end) {
        const auto byte = static_cast<unsigned char>(answer[end]);
        if ((byte & 0xC0) != 0x80) {
            // At 20 counted characters the loop stops on the next lead byte, so the 20th character
            // keeps all its continuation bytes and end points at the 21st.
            if (characters == kMaxNameLength)
                break;
            ++characters;
        }
    }
    return std::string(answer.substr(0, end));
}

bool checkHighScore(BestTimesStore& store, int n, long long t,
                    const std::function<std::optional<std::string>()>& askName)
{
    if (!beatsBest(storedBest(store, n), t))
        return false;
    // The time first: it stands even when the name is never given.
    store.save(timeKey(n), plain(static_cast<double>(t)));
    // With no askName set, the answer counts as cancelled and the name is saved empty.
    const std::optional<std::string> answer = askName ? askName() : std::nullopt;
    store.save(nameKey(n), answer ? storedName(*answer) : std::string());
    return true;
}

} // namespace kv::puzzle
