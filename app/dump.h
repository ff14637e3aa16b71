// The state dump: the game's inspector, as JSON. Everything a tester wants to see:
//
//   frame, time, unscaledTime, timeScale, paused, scene (the active one), scenes (loaded)
//   objects: every object of the loaded scenes, inactive ones too, in hierarchy order:
//     path, scene, name, tag, layer, active, activeInHierarchy, position, localPosition,
//     rotation (world Euler degrees), localRotation, scale (local),
//     behaviours: [{type, enabled, fields: {each registered field}}],
//     and each built-in part's own section (Component::dumpPart)
//   statics: the class-level values
//   then each service's sections (Service::dump): input, camera, settings, ads ...
//
// The transform's numbers are rounded to four decimals so the file reads well; parts and
// services write theirs as they like.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"

namespace gc::app {

nlohmann::json dumpState(const Engine& engine);
nlohmann::json dumpObject(const SceneObject& object);
// Writes the dump to a file ("-": standard output). Returns false with a message when it cannot.
bool writeDump(const Engine& engine, const std::string& file, std::string& error);

}  // namespace gc::app
