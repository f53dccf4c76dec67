#pragma once

#include "app/WorkstationSettings.h"

namespace TheTovrik {

// Whoever keeps the program's workstation settings record: the configuration dialogs read it and
// hand back an edited copy, which the owner keeps and writes to the profile.
class WorkstationSettingsOwner {
public:
    virtual ~WorkstationSettingsOwner() = default;
    virtual const WorkstationSettings& GetSettings() const = 0;
    virtual void SaveSettings(const WorkstationSettings& settings) = 0;
};

// An owner of a record of its own, loaded from the profile when made.
class OwnedWorkstationSettings final : public WorkstationSettingsOwner {
public:
    const WorkstationSettings& GetSettings() const override { return settings_; }
    void SaveSettings(const WorkstationSettings& settings) override { settings_.Save(settings); }

private:
    WorkstationSettings settings_;
};

} // namespace TheTovrik
