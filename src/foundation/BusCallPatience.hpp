#pragma once

namespace spinewise {

/// How long any call of ours on the session bus waits for its answer: a peer
/// that holds a name and never answers must not hold up the program.
inline constexpr int kBusCallPatienceMilliseconds = 2000;

}  // namespace spinewise
