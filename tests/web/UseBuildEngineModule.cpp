// The test programs do not live beside velmor: they name the build's engine module folder before
// any web page is asked for.
#include "web/EngineLoader.h"

namespace {
const bool moduleFolderNamed = [] {
    velmor::web::UseEngineModuleFolder(QStringLiteral(VELMOR_TEST_ENGINE_MODULE_DIR));
    return true;
}();
} // namespace
