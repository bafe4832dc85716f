// Shows the progress of long work through the host and hides it when the work ends, however it ends.
#pragma once

#include "state/Host.h"

#include <cstddef>
#include <cstdint>

namespace kelvane {

class ProgressReport {
public:
    ProgressReport(Host &host, std::size_t total) : host_(host), total_(static_cast<std::int64_t>(total)) {}
    ~ProgressReport() { host_.setProgress(0, 0); }
    ProgressReport(const ProgressReport &) = delete;
    ProgressReport &operator=(const ProgressReport &) = delete;

    void done(std::size_t rows) { host_.setProgress(static_cast<std::int64_t>(rows), total_); }

private:
    Host &host_;
    std::int64_t total_;
};

} // namespace kelvane
