// Times building the preset menu from a crowded preset folder: 10,000 presets in 100 folders beside 100,000
// other files (a sample library kept with the presets), the scan and the popup menu, as the editor builds
// them when it opens and after every action that changes the folder. The folder is in the file system's
// cache, as it is from the second opening on. Prints milliseconds per build.

#include "presets/PresetMenu.h"
#include "shared/ZanConstants.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr int folderCount = 100;
constexpr int presetsPerFolder = 100;
constexpr int otherFilesPerFolder = 1000;

void createEmptyFile (const juce::File& file)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);

    if (fd >= 0)
        ::close (fd);
}

/** Made once, inside the benchmark's own HOME, which main removes at the end. */
const juce::File& crowdedPresetFolder()
{
    static const juce::File root = []
    {
        const auto folder =
            juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Crowded presets");

        for (int f = 0; f < folderCount; ++f)
        {
            const auto sub = folder.getChildFile ("Folder " + juce::String (f));
            sub.createDirectory();

            for (int i = 0; i < presetsPerFolder; ++i)
                createEmptyFile (sub.getChildFile ("Preset " + juce::String (i) + ".zpx"));

            for (int i = 0; i < otherFilesPerFolder; ++i)
                createEmptyFile (sub.getChildFile ("Sample " + juce::String (i) + ".wav"));
        }

        return folder;
    }();

    return root;
}

void presetMenuOfACrowdedFolder (benchmark::State& state)
{
    const auto& folder = crowdedPresetFolder();
    juce::PopupMenu options;
    options.addItem ("Open", [] {});
    int listed = 0;

    for (auto _ : state)
    {
        const auto menu = PresetMenu::scan (folder);
        juce::PopupMenu root;
        menu.addTo (root, options);
        listed = menu.getLastId() - PRESET_DEFAULT_ID;
        benchmark::DoNotOptimize (root.getNumItems());
    }

    state.counters["presets"] = listed;
}
} // namespace

BENCHMARK (presetMenuOfACrowdedFolder)->Unit (benchmark::kMillisecond);
