// The user's colours file as bytes, and the line about one not taken.
#include "platform/host/SettingsFile.h"

#include <cstring>

#include "platform/host/HostStreams.h"

namespace {

inline constexpr std::size_t kLineBytes = 4096 + 128;

struct SettingsWarningState {
    char line[kLineBytes] = {};  // the line held back, "\n" included
    std::size_t used = 0;        // its bytes; 0 while none is held
};
constinit SettingsWarningState settings_warning;  // written only here

void AddToLine(const char* text) {
    const std::size_t room = kLineBytes - 1 - settings_warning.used;
    std::size_t length = std::strlen(text);
    if (length > room) length = room;
    std::memcpy(settings_warning.line + settings_warning.used, text, length);
    settings_warning.used += length;
}

}  // namespace

std::size_t SettingsFileBytes(const SettingsRecord& record) { return record.marker_count + record.count; }

bool MakeSettingsFile(const SettingsRecord& record, const std::uint8_t* bytes, std::uint8_t* file,
                      std::size_t& file_bytes) {
    file_bytes = SettingsFileBytes(record);
    if (file_bytes > kMostSettingsFileBytes) return false;
    std::memcpy(file, record.marker, record.marker_count);
    std::memcpy(file + record.marker_count, bytes, record.count);
    return true;
}

bool TakeSettingsFile(const SettingsRecord& record, const std::uint8_t* file, std::size_t file_bytes,
                      std::uint8_t* into, const char*& why) {
    if (file_bytes != SettingsFileBytes(record)) {
        why = "it is not as long as a colours file of this program";
        return false;
    }
    const std::uint8_t* kept = file + record.marker_count;
    if (std::memcmp(file, record.marker, record.marker_count) != 0 ||
        (record.valid != nullptr && !record.valid(kept, record.count))) {
        why = "it is damaged";
        return false;
    }
    std::memcpy(into, kept, record.count);
    return true;
}

void HoldSettingsWarning(const char* host_path, const char* why) {
    if (settings_warning.used != 0) return;
    AddToLine("struvu: ");
    AddToLine(host_path);
    AddToLine(" was not used: ");
    AddToLine(why);
    settings_warning.line[settings_warning.used++] = '\n';
}

void ReportSettingsWarning() {
    if (settings_warning.used == 0) return;
    (void)WriteWhole(kStandardErrorFd, settings_warning.line, settings_warning.used);  // nowhere to report a failure
    settings_warning.used = 0;
}
