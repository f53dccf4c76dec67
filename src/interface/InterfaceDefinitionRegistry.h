#pragma once

#include <cstdint>

namespace TheTovrik {

class InterfaceDefinition;

// The registered definition of kinds 1 to 11, created on first use and kept until program exit;
// any other kind, and a kind that could not be created, answers with the general definition.
InterfaceDefinition* GetInterfaceDefinition(int32_t kind);

// Registers the general definition; part of process start-up.
void CreateGeneralDefinition();

// Deletes every registered definition at program exit; no store may use one afterwards.
void DestroyInterfaceDefinitions();

} // namespace TheTovrik
