// The settings service: what the host connected, or nothing kept.
#include "platform/dos/SettingsStore.h"

namespace {

struct SettingsStoreState {
    SettingsStore store;  // written only by ConnectSettingsStore
};
constinit SettingsStoreState settings_store;  // written only here

}  // namespace

void ConnectSettingsStore(const SettingsStore& store) { settings_store.store = store; }

bool LoadSavedSettings(const SettingsRecord& record, std::uint8_t* into) {
    return settings_store.store.load != nullptr && settings_store.store.load(record, into);
}

SaveStatus SaveSettings(const SettingsRecord& record, const std::uint8_t* bytes, SavedPlace& place) {
    place = SavedPlace{};
    if (settings_store.store.save == nullptr) return SaveStatus::NotConnected;
    return settings_store.store.save(record, bytes, place);
}
