#pragma once

#include <QString>

#include <string>

// A name from the outside world (a drive's name or label, a volume, file, folder or group name, a
// path) made fit to stand inside a sentence of ours. Its bytes are decoded as UTF-8 (what is not
// shows as U+FFFD); line breaks show as "↵", so a name cannot start a line of its own; its own
// explicit direction controls (embeddings, overrides, isolates and their pops) show as their short
// names in angle brackets ("⟨RLO⟩"), so they can neither reorder the name's letters nor free
// themselves from it; and it is wrapped in a first-strong isolate (U+2068 … U+2069), so its
// right-to-left letters cannot turn the words around it. Every place that shows a name, alone or
// inside a sentence, shows it through here; the stored bytes stay as they are.
QString isolatedName(const QString& name);
QString isolatedName(const std::string& bytes);

// The name made fit as above, between typographic quotes, as our sentences quote a name.
QString quotedName(const QString& name);
QString quotedName(const std::string& bytes);
