#pragma once

#include <cstddef>
#include <exception>
#include <functional>

namespace pelorin {

// Runs parseOne(i) for every i of [0, n) on a few threads at once (as many as the usable cores,
// at most eight), each taking a few neighbouring indexes at a time: opening a file costs more
// than walking its header, and that is the system's work, which scales with threads. Returns n
// when every call returned; otherwise the smallest i whose call threw, with its exception in
// `failure` (calls past it may have run as well).
std::size_t parseInParallel(std::size_t n, const std::function<void(std::size_t i)>& parseOne,
                            std::exception_ptr& failure);

}  // namespace pelorin
