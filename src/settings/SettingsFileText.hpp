#pragma once

#include "settings/State.hpp"

#include <string>
#include <string_view>

namespace spinewise {

/// The settings file's bytes for `state`: toJson(state) as compact JSON, text
/// that is not UTF-8 replaced by U+FFFD. The history, most of a large file, is
/// written without a JSON tree.
std::string settingsFileText(const State& state);

/// The same with the settings of `settings` and the postures of `history`, entries whose
/// start is no time (not finite) left out with a log line: a large history is written where it is, uncopied.
std::string settingsFileText(const State& settings, const std::vector<Posture>& history);

/// The record in a settings file's text: what stateFromJson(parseBoundedJson(text))
/// gives, with the same errors. A history in the form settingsFileText writes
/// is read without a JSON tree, in one pass; any other form takes the tree.
State stateFromSettingsFileText(std::string_view text);

}  // namespace spinewise
