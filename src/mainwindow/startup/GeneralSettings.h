#pragma once
// Reads and writes of the section "General", where the program keeps its start-up settings.
#include <QString>

#include "common/SettingsStore.h"
#include "common/SharedState.h"

namespace amb {

inline const QString kGeneralSection = QStringLiteral("General");

inline QString GeneralSetting(const SharedState& state, const QString& application, const QString& key,
                              const QString& defaultValue) {
  return state.Settings ? state.Settings->GetSetting(application, kGeneralSection, key, defaultValue)
                        : defaultValue;
}

inline void SaveGeneralSetting(SharedState& state, const QString& application, const QString& key,
                               const QString& value) {
  if (state.Settings) state.Settings->SaveSetting(application, kGeneralSection, key, value);
}

}  // namespace amb
