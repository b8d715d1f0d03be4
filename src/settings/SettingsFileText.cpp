/*
 * Writes and reads the settings file's JSON text, handling the posture history by hand because it
 * makes up most of a large file. settingsFileText dumps the settings with an empty history array
 * and splices hand-built history text into that array's place. stateFromSettingsFileText first
 * tries CompactReader, which accepts only the layout written here, and on any other shape or
 * exception parses a whole tree; both roads end in stateFromJson, so the same defaults and errors
 * apply.
 */
#include "settings/SettingsFileText.hpp"

#include "settings/BoundedJson.hpp"
#include "settings/SettingRanges.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace spinewise {
namespace {

constexpr std::string_view kHistoryKey = "history";
// The compact dump of an empty history; settingsFileText finds it to splice the entries in.
constexpr std::string_view kEmptyHistory = R"("history":[])";
constexpr std::string_view kEntryStart = R"({"start":)";
constexpr std::string_view kEntryState = R"(,"state":")";
constexpr std::string_view kEntryEnd = R"("})";
constexpr std::array kStates{Posture::State::correct, Posture::State::poor, Posture::State::unknown};

void appendNumber(std::string& text, double value) {
    // The digits nlohmann's serializer writes for a number, so that the bytes stay those of json::dump.
    if (!std::isfinite(value)) {
        text += "null";
        return;
    }
    std::array<char, 64> digits{};
    char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), value);
    text.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

std::string historyText(const std::vector<Posture>& history) {
    std::string text;
    // About 48 bytes per entry, plus the two brackets.
    text.reserve(history.size() * 48 + 2);
    text += '[';
    for (std::size_t index = 0; index < history.size(); ++index) {
        const auto& posture = history[index];
        if (!keepsHistoryEntry(index, posture)) continue;
        // A comma only once something follows '[', so a dropped first entry leaves no leading
        // comma.
        if (text.size() > 1) text += ',';
        text += kEntryStart;
        appendNumber(text, posture.start);
        text += kEntryState;
        text += toString(posture.state);
        text += kEntryEnd;
    }
    text += ']';
    return text;
}

/// Reads the text settingsFileText writes; nothing as soon as the text takes
/// another form, which the JSON tree then reads (and judges).
class CompactReader {
public:
    explicit CompactReader(std::string_view text) : text_(text) {}

    std::optional<State> record() {
        // Members other than the history are parsed one by one into this object, so stateFromJson
        // still judges their types and ranges.
        auto settings = nlohmann::json::object();
        std::optional<std::vector<Posture>> history;
        skipSpace();
        if (!take('{')) return std::nullopt;
        do {
            skipSpace();
            const auto key = plainString();
            skipSpace();
            if (!key || !take(':')) return std::nullopt;
            skipSpace();
            if (*key == kHistoryKey) {
                // A second history member leaves this road; the tree then decides.
                if (history) return std::nullopt;
                history = entries();
                if (!history) return std::nullopt;
            } else {
                const auto value = valueText();
                if (value.empty()) return std::nullopt;
                // A malformed value throws here; stateFromSettingsFileText catches it and reparses
                // with the tree.
                settings[std::string(*key)] = nlohmann::json::parse(value);
            }
            skipSpace();
        } while (take(','));
        if (!take('}')) return std::nullopt;
        skipSpace();
        // Trailing text or a missing history both fall back, so the tree reports them with its own
        // errors.
        if (position_ != text_.size() || !history) return std::nullopt;
        // An empty array satisfies stateFromJson's history read cheaply; the entries read here are
        // put in afterwards.
        settings[std::string(kHistoryKey)] = nlohmann::json::array();
        auto state = stateFromJson(settings);
        state.history = std::move(*history);
        return state;
    }

private:
    bool take(char c) {
        if (position_ >= text_.size() || text_[position_] != c) return false;
        ++position_;
        return true;
    }
    bool take(std::string_view word) {
        if (!text_.substr(position_).starts_with(word)) return false;
        position_ += word.size();
        return true;
    }
    void skipSpace() {
        while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t' ||
                                            text_[position_] == '\n' || text_[position_] == '\r'))
            ++position_;
    }

    /// A string without escapes; nothing for any other.
    std::optional<std::string_view> plainString() {
        if (!take('"')) return std::nullopt;
        // A backslash before the closing quote means escapes, which this reader leaves to the
        // tree.
        const auto end = text_.find_first_of("\"\\", position_);
        if (end == std::string_view::npos || text_[end] != '"') return std::nullopt;
        const auto content = text_.substr(position_, end - position_);
        position_ = end + 1;
        return content;
    }

    /// The text of the value starting here, up to the ',' or '}' that ends it
    /// outside strings and brackets; the parser judges it.
    std::string_view valueText() {
        const auto start = position_;
        std::size_t depth = 0;
        bool inString = false;
        for (; position_ < text_.size(); ++position_) {
            const char c = text_[position_];
            if (inString) {
                // Skips the escaped character, so an escaped quote does not end the string.
                if (c == '\\')
                    ++position_;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                // An unmatched closing bracket is the record's own '}', which ends the last value.
                if (depth == 0) break;
                --depth;
            } else if (c == ',' && depth == 0) {
                break;
            }
        }
        // E.g. for `[1,2],"b":3` the value text is `[1,2]`.
        return text_.substr(start, position_ - start);
    }

    std::optional<std::vector<Posture>> entries() {
        if (!take('[')) return std::nullopt;
        std::vector<Posture> history;
        // Every entry is an object: their count is at most the braces left, counted in one quick pass.
        history.reserve(static_cast<std::size_t>(
            std::count(text_.begin() + static_cast<std::ptrdiff_t>(position_), text_.end(), '{')));
        // An empty history, as written for no entries.
        if (take(']')) return history;
        do {
            if (!take(kEntryStart)) return std::nullopt;
            const auto start = number();
            if (!start || !take(kEntryState)) return std::nullopt;
            const auto state = stateName();
            if (!state || !take(kEntryEnd)) return std::nullopt;
            // Entries get no third member, as the writer writes none.
            history.push_back({*state, *start, std::nullopt});
        } while (take(','));
        if (!take(']')) return std::nullopt;
        return history;
    }

    /// A JSON number other than zero (whose sign the tree may read otherwise).
    std::optional<double> number() {
        const auto start = position_;
        take('-');
        // "0" is taken alone, so "01" stops after the 0 and the entry then fails to match.
        if (!take('0') && !digits()) return std::nullopt;
        if (take('.') && !digits()) return std::nullopt;
        if (take('e') || take('E')) {
            if (!take('+')) take('-');
            if (!digits()) return std::nullopt;
        }
        double value = 0;
        const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + position_, value);
        // Besides zero, a value out of double's range fails from_chars, so it too goes to the
        // tree.
        if (error != std::errc() || end != text_.data() + position_ || value == 0) return std::nullopt;
        return value;
    }
    bool digits() {
        const auto start = position_;
        while (position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9') ++position_;
        return position_ > start;
    }

    std::optional<Posture::State> stateName() {
        for (const auto state : kStates)
            if (take(toString(state))) return state;
        return std::nullopt;
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

}  // namespace

std::string settingsFileText(const State& state) { return settingsFileText(state, state.history); }

std::string settingsFileText(const State& settings, const std::vector<Posture>& history) {
    State withoutHistory;
    forEachSetting([&]<auto member>(Setting<member>) { withoutHistory.*member = settings.*member; });
    // Compact output with no ASCII escaping; invalid UTF-8 becomes U+FFFD rather than throwing.
    auto text = toJson(withoutHistory).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const auto emptyHistory = text.find(kEmptyHistory);
    // kEmptyHistory ends in "[]", so its last two bytes are replaced by the whole history text,
    // brackets included.
    text.replace(emptyHistory + kEmptyHistory.size() - 2, 2, historyText(history));
    return text;
}

State stateFromSettingsFileText(std::string_view text) {
    // Runs before either reader, so both see only text within the nesting bound.
    refuseDeepJsonNesting(text);
    try {
        // Any exception from the compact road is dropped here; the tree rereads the text and
        // throws what it finds.
        if (auto state = CompactReader(text).record()) return std::move(*state);
    } catch (const std::exception&) {
        // The tree reads the text again and throws what it finds.
    }
    return stateFromJson(nlohmann::json::parse(text));
}

}  // namespace spinewise
