#pragma once
// Starting the browser engine when the first web page is asked for: the OpenGL context it shares
// its pictures through, and its module (velmor-web-engine), loaded from a fixed place.

#include "EngineBrowser.h"

#include <QString>

namespace velmor::web {

// Where the module is looked for: engine/ in the folder of the window program's own file (as the
// system names it, not as it was started), in the build tree as installed
// (lib/velmor/velmor-window, lib/velmor/engine/). Never the current folder, never a path from the
// environment: whoever may change that folder may change the program.
QString EngineModulePath();

// The build tree's test programs live in folders of their own: they name the build's module
// folder themselves, before any web page is asked for.
void UseEngineModuleFolder(const QString& folder);

// Makes the process-wide OpenGL context that the engine's drawing and the window's share, once,
// before the module is loaded. False when this display can make no usable OpenGL context: then
// no engine may join the window (it would die at its next paint).
bool ShareOpenGLForEngine();

// The module's browser maker, loaded once. Null when the module is missing, is not a file only
// root or the program's owner may change (likewise every folder from "/" down to it, none of
// them a symbolic link), or is of another build; `why` then says which, and the next call looks
// again. On Linux it is loaded through the descriptor of that checked walk.
MakeEngineBrowserFunction LoadEngineModule(QString* why);

} // namespace velmor::web
