#pragma once
// What the engine is started on: the asset, ICU and application library paths in the data
// folder and the entry point's arguments. The main window keeps its own copy and hands it to
// the engine when it makes its view controller.
#include "velto_engine.h"
#include <string>
#include <vector>

namespace velto {

class EngineProject {
public:
    // dataFolder: the folder that holds the assets, icudtl.dat and app.so; a relative one is
    // taken by the engine against the program's folder.
    explicit EngineProject(const std::wstring& dataFolder);

    const std::wstring& assetsPath() const { return assetsPath_; }
    const std::wstring& icuDataPath() const { return icuDataPath_; }
    const std::wstring& applicationLibraryPath() const { return applicationLibraryPath_; }
    const std::vector<std::string>& entryPointArguments() const { return entryPointArguments_; }
    void setEntryPointArguments(std::vector<std::string> arguments) { entryPointArguments_ = std::move(arguments); }

    // The engine's view of this project, for the call that starts the engine: it points into
    // this object and into argumentPointers, which it fills.
    VeltoEngineProjectInfo info(std::vector<const char*>& argumentPointers) const;

private:
    std::wstring assetsPath_;
    std::wstring icuDataPath_;
    std::wstring applicationLibraryPath_;
    std::vector<std::string> entryPointArguments_;
};

}  // namespace velto
