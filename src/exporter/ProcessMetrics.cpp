/*
 * Reads the process's CPU time, resident memory, start time and open descriptor count from a proc
 * directory on each Collect, and returns them as four unlabelled families in name order. The stat
 * file gives the times and memory. The boot time from /proc/stat turns the start tick count into
 * epoch seconds. A stat file that cannot be parsed yields no families at all.
 */
#include "exporter/ProcessMetrics.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace nelumo::exporter {
namespace {

using prometheus::MetricFamily;
using prometheus::MetricType;

// Builds a family with one unlabelled series; a Counter keeps the value in its counter field, any
// other type in its gauge field.
MetricFamily Gauge(const char* name, const char* help, MetricType type, double value) {
    MetricFamily family;
    family.name = name;
    family.help = help;
    family.type = type;
    auto& metric = family.metric.emplace_back();
    if (type == MetricType::Counter) {
        metric.counter.value = value;
    } else {
        metric.gauge.value = value;
    }
    return family;
}

// The boot time in seconds since the epoch, from /proc/stat's btime line.
double BootTime() {
    std::ifstream stat("/proc/stat");
    std::string key;
    double value = 0;
    // A token that is not btime has the rest of its line skipped, so a value is never taken for a
    // key; without a btime line the result is 0.
    while (stat >> key) {
        if (key == "btime" && stat >> value) {
            return value;
        }
        stat.ignore(4096, '\n');
    }
    return 0;
}

} // namespace

ProcessMetrics::ProcessMetrics(std::string procSelf) : procSelf_(std::move(procSelf)) {}

std::vector<MetricFamily> ProcessMetrics::Collect() const {
    std::vector<MetricFamily> families;
    // /proc/self/stat: the fields after the command's closing parenthesis, which may itself
    // hold blanks and parentheses; utime and stime are fields 14 and 15, starttime 22 and
    // rss 24 (proc(5)).
    std::ifstream statFile(procSelf_ + "/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // rfind rather than find: a command such as a) b keeps its own parenthesis, and only the last
    // one closes it.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return families;
    }
    std::istringstream fields(stat.substr(close + 2));
    // Three empty slots first, so the word after the command, field 3, lands at index 3 and every
    // index equals its field number.
    std::vector<std::string> field(3); // fields 1 and 2 are before
    for (std::string word; fields >> word;) {
        field.push_back(word);
    }
    if (field.size() < 25) {
        return families;
    }
    const double ticks = double(::sysconf(_SC_CLK_TCK));
    const double pageSize = double(::sysconf(_SC_PAGESIZE));
    const double cpu = (std::stod(field[14]) + std::stod(field[15])) / ticks;
    // starttime counts clock ticks after boot: at 100 ticks per second, a starttime of 250 means
    // 2.5 seconds after btime.
    const double start = BootTime() + std::stod(field[22]) / ticks;
    const double resident = std::stod(field[24]) * pageSize;
    double fds = 0;
    if (DIR* folder = ::opendir((procSelf_ + "/fd").c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            fds += entry->d_name[0] == '.' ? 0 : 1;
        }
        ::closedir(folder);
        fds -= 1; // the folder's own descriptor, open while it is read
    }
    families.push_back(Gauge("process_cpu_seconds_total",
                             "Total user and system CPU time spent in seconds.",
                             MetricType::Counter, cpu));
    families.push_back(
        Gauge("process_open_fds", "Number of open file descriptors.", MetricType::Gauge, fds));
    families.push_back(Gauge("process_resident_memory_bytes", "Resident memory size in bytes.",
                             MetricType::Gauge, resident));
    families.push_back(Gauge("process_start_time_seconds",
                             "Start time of the process since unix epoch in seconds.",
                             MetricType::Gauge, start));
    return families;
}

} // namespace nelumo::exporter
