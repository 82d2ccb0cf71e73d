#pragma once
// What the fuzz targets share: class registration, a device context that only records, and a
// notice sink that answers every question with Cancel.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/notice.h"
#include "support/recordingdc.h"

namespace fuzz {

/// Registers every stored class once per process.
void registerOnce();

/// A recording device context that forgets what it recorded, so long runs stay small.
class QuietDc : public platform::RecordingDc {
public:
    void forget() { calls.clear(); }
};

/// Swallows messages; questions get Cancel and No, as the command-line tool answers them.
class SilentSink : public platform::NoticeSink {
public:
    void show(platform::NoticeKind, const std::string&) override { ++shown; }
    bool confirm(const std::string&) override { return false; }
    std::optional<std::string> askText(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    int shown = 0;
};

/// Writes bytes to a file in the system's temporary folder, named for this process; returns its path.
std::string writeTempFile(const std::string& name, const std::vector<uint8_t>& bytes);

/// Replaces the file at `path` with `size` bytes from `data`.
void writeFileAt(const std::string& path, const uint8_t* data, size_t size);

}  // namespace fuzz
