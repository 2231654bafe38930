#pragma once
// Best times of the sliding puzzle: one time (whole seconds) and one player's name per board size,
// kept in the settings store under "Kvadrik - hra Zavid", section "Zavid", keys "3".."7" and
// "Hráč3".."Hráč7". The store itself is reached through BestTimesStore, so the rules run without
// a display and tests keep the times in memory.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kv::puzzle {

inline constexpr const char* kStoreApplication = "Kvadrik - hra Zavid";
inline constexpr const char* kStoreSection = "Zavid";
// What a missing time counts as.
inline constexpr double kNoBestTime = 9999;
// The longest name kept, in characters.
inline constexpr std::size_t kMaxNameLength = 20;

// Key of the best time for a board of n x n ("3") and of its player's name ("Hráč3").
std::string timeKey(int n);
std::string nameKey(int n);

class BestTimesStore {
public:
    virtual ~BestTimesStore() = default;
    // The value of `key`, or `fallback` when the store has no such key.
    virtual std::string get(const std::string& key, const std::string& fallback) = 0;
    virtual void save(const std::string& key, const std::string& value) = 0;
};

// A store in memory (tests, benchmarks).
class MemoryBestTimes : public BestTimesStore {
public:
    std::string get(const std::string& key, const std::string& fallback) override;
    void save(const std::string& key, const std::string& value) override;
    std::map<std::string, std::string> values;
};

// The best time stored for a board of n x n: the leading number of the stored text. A missing key
// counts as 9999 s, and so does a text that gives no time of at least one second ("abc", "0",
// "-5"): no game could ever beat such an entry, so it would lock its size's list for good.
double storedBest(BestTimesStore& store, int n);

// A time t (whole seconds) beats the best b when it is strictly shorter and at least one second.
bool beatsBest(double best, long long t);

// The name as stored: blanks around it removed, then cut to its first 20 characters (UTF-8 text,
// cut between characters, never inside one).
std::string storedName(std::string_view answer);

// The record check after a solve of a board of n x n in t seconds: when t beats the stored best,
// the time is written at once, then the name is asked (nothing: cancelled) and written, empty when
// cancelled. Returns whether it was a record.
bool checkHighScore(BestTimesStore& store, int n, long long t,
                    const std::function<std::optional<std::string>()>& askName);

} // namespace kv::puzzle
