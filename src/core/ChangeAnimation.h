#pragma once

// How views should bring a change of the coordinator on screen: at once, or with the standard
// ease (0.28 s). The coordinator sets it around changes it wants animated; views read it while
// handling the change's signal.
enum class ChangeAnimation { none, standard };
