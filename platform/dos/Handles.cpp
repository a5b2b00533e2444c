// DOS's standard handles: what the host connected them to.
#include "platform/dos/Handles.h"

namespace {

StandardHandles handles_now;  // written only by ConnectStandardHandles

}  // namespace

bool HandleIsConsole(std::uint16_t handle) {
    if (handle != kStandardOutputHandle || handles_now.output_is_console == nullptr) return true;
    return handles_now.output_is_console();
}

std::size_t WriteHandle(std::uint16_t handle, const std::uint8_t* bytes, std::size_t count) {
    if (count == 0 || handles_now.write == nullptr) return count;
    if (handle != kStandardOutputHandle && handle != kStandardErrorHandle) return 0;
    return handles_now.write(handle, bytes, count) ? count : 0;
}

void ConnectStandardHandles(const StandardHandles& handles) { handles_now = handles; }
