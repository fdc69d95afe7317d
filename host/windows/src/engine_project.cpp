/*
 * Builds the asset, ICU and application library paths from one data folder and lends them to the
 * engine as raw pointers.
 */
#include "engine_project.h"

namespace velto {
namespace {

// The toolkit's asset folder inside the data folder.
constexpr wchar_t kAssetFolder[] = L"velto_assets";

}  // namespace

EngineProject::EngineProject(const std::wstring& dataFolder)
    : assetsPath_(dataFolder + L"\\" + kAssetFolder),
      icuDataPath_(dataFolder + L"\\icudtl.dat"),
      applicationLibraryPath_(dataFolder + L"\\app.so") {}

VeltoEngineProjectInfo EngineProject::info(std::vector<const char*>& argumentPointers) const {
    // The pointers lead into entryPointArguments_, so setEntryPointArguments() makes them stale;
    // the vector is emptied first so that it can be reused.
    argumentPointers.clear();
    for (const std::string& argument : entryPointArguments_) argumentPointers.push_back(argument.c_str());
    return {assetsPath_.c_str(),
            icuDataPath_.c_str(),
            applicationLibraryPath_.c_str(),
            "",
            static_cast<int>(argumentPointers.size()),
            argumentPointers.empty() ? nullptr : argumentPointers.data()};
}

}  // namespace velto
