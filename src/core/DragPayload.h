#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The texts a drag of drives or of a section carries as plain text. Drops inside the program go
// by the coordinator's drag state; the text matters where a drop can arrive as plain text only.

// "cairnkeeper-drive:" and the ids in decimal, joined by ",".
QString encodeDriveDragPayload(const std::vector<int64_t>& driveIds);
// The ids of a drive payload, in text order, duplicates kept. A text without the exact prefix
// gives none; pieces that are not an optional sign and digits within 64 bits are skipped. An empty
// result means the text is not a drive payload.
std::vector<int64_t> decodeDriveDragPayload(const QString& text);
// "cairnkeeper-group:" and the group's id in decimal, or "main" for the main section.
QString encodeGroupDragPayload(std::optional<int64_t> groupId);
