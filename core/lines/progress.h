// How far a long piece of work (a load, a save, a pass) is.
#pragma once

#include <cstdint>
#include <functional>

namespace rowsmith {

// Told how many of how many bytes a load, a save or a pass has done, now and
// then; a load stops when it returns false.
using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

} // namespace rowsmith
