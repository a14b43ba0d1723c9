#pragma once

#include <QWidget>

#include <map>
#include <string>

// A scene of the screenshot program: a function that builds and shows what is to be looked at,
// and returns its main window. It may open further top-level windows (menus, popups); the shot
// shows them all where they stand, and the program deletes them afterwards. Scenes run with the
// appearance, font and instant motion already set.
using SceneMaker = QWidget* (*)();

// Every registered scene by name.
std::map<std::string, SceneMaker>& scenes();
bool registerScene(const char* name, SceneMaker make);

// Registers the block that follows as the scene `name` (letters, digits, underscores):
//   CK_SCENE(tiles_at_rest) { auto* w = new QWidget; ...; return w; }
#define CK_SCENE(name)                                                                                                 \
    static QWidget* ck_scene_##name();                                                                                 \
    [[maybe_unused]] static const bool ck_scene_registered_##name = registerScene(#name, &ck_scene_##name);            \
    static QWidget* ck_scene_##name()
