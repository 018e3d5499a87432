/*
 * Reads the wall clock as local time, with the calendar year and months counted from 1.
 */
#include "platform/Clock.h"

#include <ctime>

namespace nelumo {

LocalTime SystemClock::Now() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec};
}

} // namespace nelumo
