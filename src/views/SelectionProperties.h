#pragma once

#include <string>
#include <vector>

namespace TheTovrik {

class FieldSelection;
class PropertySource;
class StringMapping;

// What the properties bar shows for a property over the whole designer selection: each field
// answers through its property peer, or, when its peer lacks the property, through the sources
// that have it. Sources may be null (none).

inline constexpr const char* kDiffValueText = "**Diff-Value**";

// The text all fields agree on, "**Diff-Value**" where two differ; empty texts are ignored.
std::string CommonPropertyValue(const FieldSelection& selection, const std::string& name,
                                const std::vector<PropertySource*>* sources);
// The kind every field reports, -1 when two differ or none has the property.
int CommonPropertyKind(const FieldSelection& selection, const std::string& name,
                       const std::vector<PropertySource*>* sources);
// The choices of the first field whose peer has the property, else of the first source that has
// it; null when none.
const StringMapping* FindPropertyChoices(const FieldSelection& selection, const std::string& name,
                                         const std::vector<PropertySource*>* sources);

} // namespace TheTovrik
